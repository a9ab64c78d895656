// Finding a read item by the title a test gave it.

#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "items/NativeMenuItem.h"

namespace quorvane::test {

// The identifier of the item read under `title`; a test failure and an empty text when there is
// none.
inline std::string idOfTitle(const std::vector<NativeMenuItem>& items, std::string_view title) {
    for (const auto& item : items) {
        if (item.title == title) {
            return item.id;
        }
    }
    ADD_FAILURE() << "no item read as " << title;
    return {};
}

}  // namespace quorvane::test
