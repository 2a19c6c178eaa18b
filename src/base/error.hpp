#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace cw {

// How the user hears an error: a message-catalog key and the texts for its placeholders {0}, {1}, ...
struct ErrorWording {
    std::string key;
    std::vector<std::string> args;
};

// What failed, for code that decides by it; the message is for people and never decided on.
enum class ErrorKind {
    Other,
    HttpStatus,      // the service answered with a status of 400 or more; status() says which
    ServiceMessage,  // the service answered with a message of its own instead of what was asked
};

// An error message with an optional cause. Only the outermost message is ever shown to the user;
// the causes stay in the chain for tests and debugging.
class Error {
  public:
    explicit Error(std::string message) : message_(std::move(message)) {}
    Error(std::string message, Error cause)
        : message_(std::move(message)), cause_(std::make_shared<const Error>(std::move(cause))) {}

    const std::string& message() const { return message_; }
    const Error* cause() const { return cause_.get(); }

    // The catalog wording of this error for the user; none when only the message says it. The message
    // stays the English form, for tests and diagnostics.
    const ErrorWording* wording() const { return wording_ ? &*wording_ : nullptr; }

    // This error, to be worded for the user by catalog `key` with `args`.
    Error worded(std::string key, std::vector<std::string> args = {}) && {
        wording_ = ErrorWording{std::move(key), std::move(args)};
        return std::move(*this);
    }

    ErrorKind kind() const { return kind_; }
    // The answer's status of an HttpStatus error, else 0.
    long status() const { return status_; }

    // This error, marked as of `kind`.
    Error of_kind(ErrorKind kind) && {
        kind_ = kind;
        return std::move(*this);
    }

    // The error of an answer refused with `status` (400 or more).
    static Error http_status(long status) {
        Error error("HTTP status " + std::to_string(status));
        error.kind_ = ErrorKind::HttpStatus;
        error.status_ = status;
        return error;
    }

    // This error or the first of its causes that is of `kind`; none when none is.
    const Error* find(ErrorKind kind) const {
        for (const Error* e = this; e != nullptr; e = e->cause()) {
            if (e->kind() == kind) {
                return e;
            }
        }
        return nullptr;
    }

    // The message and every cause, joined by ": " (for diagnostics, never for the status line).
    std::string full_text() const {
        std::string text = message_;
        for (const Error* c = cause(); c != nullptr; c = c->cause()) {
            text += ": ";
            text += c->message();
        }
        return text;
    }

    // A new error with this message that keeps `cause` as its cause.
    static Error wrap(std::string message, Error cause) {
        return Error(std::move(message), std::move(cause));
    }

  private:
    std::string message_;
    std::shared_ptr<const Error> cause_;
    std::optional<ErrorWording> wording_;
    ErrorKind kind_ = ErrorKind::Other;
    long status_ = 0;
};

// A value or an error. Errors are values: no exception crosses a module boundary.
template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : data_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(data_); }
    const T& value() const& { return std::get<0>(data_); }
    T&& value() && { return std::get<0>(std::move(data_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<1>(data_); }

  private:
    std::variant<T, Error> data_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *error_; }

  private:
    std::optional<Error> error_;
};

inline Result<void> success() {
    return {};
}

}  // namespace cw
