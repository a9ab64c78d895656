#pragma once

// Every operating-system service the application may use, handed to it as one bundle. The
// services outlive the application objects that hold this.

#include "platform/Accessibility.h"
#include "platform/Application.h"
#include "platform/ApplicationBundles.h"
#include "platform/ApplicationLauncher.h"
#include "platform/Bookmarks.h"
#include "platform/EventMonitors.h"
#include "platform/FileAccess.h"
#include "platform/Graphics.h"
#include "platform/InputEvents.h"
#include "platform/LoginItems.h"
#include "platform/OpenPanel.h"
#include "platform/Preferences.h"
#include "platform/Processes.h"
#include "platform/Screens.h"
#include "platform/StatusBar.h"
#include "platform/SystemInfo.h"
#include "platform/Updater.h"
#include "platform/UserDefaults.h"
#include "platform/UserInterface.h"
#include "platform/Workspace.h"

namespace quorvane::platform {

struct Platform {
    Accessibility& accessibility;
    InputEvents& inputEvents;
    Workspace& workspace;
    Screens& screens;
    StatusBar& statusBar;
    SystemInfo& systemInfo;
    Graphics& graphics;
    Preferences& preferences;
    UserDefaults& userDefaults;
    Bookmarks& bookmarks;
    FileAccess& files;
    OpenPanel& openPanel;
    Application& application;
    UserInterface& userInterface;
    EventMonitors& eventMonitors;
    Processes& processes;
    ApplicationBundles& bundles;
    ApplicationLauncher& launcher;
    LoginItems& loginItems;
    Updater& updater;
};

}  // namespace quorvane::platform
