#pragma once

#include "platform/Launcher.h"

#include <vector>

namespace testing_support {

// Records every program start and every opened address, in order, and answers each with a
// result the test sets (true unless told otherwise). Nothing is started or opened.
class RecordingLauncher final : public platform::Launcher {
public:
    struct Call {
        enum class Kind { Program, Url };
        Kind kind;
        QString program;        // Program: the path as given
        QStringList arguments;  // Program: the arguments as given
        QUrl url;               // Url: the address as given
    };

    void setResult(bool result) { startResult_ = openResult_ = result; }
    void setStartResult(bool result) { startResult_ = result; }
    void setOpenResult(bool result) { openResult_ = result; }

    bool startProgram(const QString& absolutePath, const QStringList& arguments) override
    {
        calls_.push_back({Call::Kind::Program, absolutePath, arguments, {}});
        return startResult_;
    }

    bool openUrl(const QUrl& url) override
    {
        calls_.push_back({Call::Kind::Url, {}, {}, url});
        return openResult_;
    }

    const std::vector<Call>& calls() const { return calls_; }

    std::vector<Call> programs() const
    {
        std::vector<Call> out;
        for (const Call& call : calls_)
            if (call.kind == Call::Kind::Program)
                out.push_back(call);
        return out;
    }

    std::vector<QUrl> urls() const
    {
        std::vector<QUrl> out;
        for (const Call& call : calls_)
            if (call.kind == Call::Kind::Url)
                out.push_back(call.url);
        return out;
    }

    void clear() { calls_.clear(); }

private:
    bool startResult_ = true;
    bool openResult_ = true;
    std::vector<Call> calls_;
};

} // namespace testing_support
