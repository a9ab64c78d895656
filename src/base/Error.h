#pragma once

// The error base of the system. Operations that may fail throw a subclass of `Error`; its text
// for the user comes from the string tables. Cancellation is deliberately not an `Error`, so a
// `catch (const Error&)` never mistakes a cancelled task for a failure.

#include <exception>
#include <string>

namespace quorvane {

class StringTable;

class Error : public std::exception {
  public:
    // The error's domain (for example "Quorvane.Shelf"), its code or raw value, and a short
    // diagnostic text for what().
    Error(std::string domain, std::string code);

    const std::string& domain() const { return domain_; }
    const std::string& code() const { return code_; }

    // The text shown to the user.
    virtual std::string localizedDescription(const StringTable& strings) const = 0;

    const char* what() const noexcept override { return diagnostic_.c_str(); }

  private:
    std::string domain_;
    std::string code_;
    std::string diagnostic_;
};

// Thrown by a cancelled task at its next suspension point or cancellation check.
class CancellationError : public std::exception {
  public:
    const char* what() const noexcept override { return "cancelled"; }
};

}  // namespace quorvane
