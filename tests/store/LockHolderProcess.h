#pragma once

#include "store/IoError.h"

#include <QProcess>

#include <filesystem>

namespace testing_support {

// A program of this machine that holds the lock of a file until the test kills it.
class LockHolder {
public:
    explicit LockHolder(const std::filesystem::path& file)
    {
        process_.start(QStringLiteral(LOCK_HOLDER), {store::PathText(file)});
    }
    ~LockHolder() { die(); }
    // Whether it holds the lock within the time given.
    bool holds(int milliseconds)
    {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(milliseconds))
                return false;
        return process_.readLine() == "HELD\n";
    }
    void die()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

private:
    QProcess process_;
};

} // namespace testing_support
