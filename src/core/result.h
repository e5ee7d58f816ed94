#pragma once
// What a rule that can fail returns: success, or failure with the text that says why. The text
// is the engine's or the system's own description; the window that called the rule decides
// whether and how the user sees it ("Errore: " + text, as a rule). [[nodiscard]], so a caller
// cannot drop a failure without saying so.

#include <QString>
#include <utility>

class [[nodiscard]] Result {
public:
    Result() = default; // success
    static Result success() { return {}; }
    static Result failure(QString error) {
        Result r;
        r.ok_ = false;
        r.error_ = std::move(error);
        return r;
    }
    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const QString& error() const { return error_; }

private:
    bool ok_ = true;
    QString error_;
};
