/*
 * Stands in for the user in tests: each call is logged in call order, and a question then takes
 * its reply from the front of a queue filled beforehand. The yes/no questions and the print dialog
 * share one queue, so their replies must be queued in the order the questions will come; file and
 * folder dialogs draw on a separate queue of paths. When a queue is empty the test is marked as
 * failed, but the caller still gets No or an empty path and runs on.
 */
#include "support/ScriptedPrompt.h"

#include <QPrinter>

#include <gtest/gtest.h>

namespace testing_support {

void ScriptedPrompt::answer(bool yesOrOk)
{
    answers_.push_back(yesOrOk);
}

void ScriptedPrompt::answer(std::initializer_list<bool> answers)
{
    answers_.insert(answers_.end(), answers.begin(), answers.end());
}

void ScriptedPrompt::showMessage(const QString& text)
{
    shown_.push_back({Kind::Message, text});
    // Forwarded after logging, so the text is already in shown() while the other prompt is up.
    if (showMessagesAlso)
        showMessagesAlso->showMessage(text);
}

bool ScriptedPrompt::askYesNo(const QString& text, platform::PromptIcon)
{
    return nextAnswer(Kind::YesNo, text);
}

bool ScriptedPrompt::askNoOk(const QString& text, platform::PromptIcon)
{
    return nextAnswer(Kind::NoOk, text);
}

bool ScriptedPrompt::askNoOkDefaultNo(const QString& text, platform::PromptIcon)
{
    return nextAnswer(Kind::NoOkDefaultNo, text);
}

bool ScriptedPrompt::choosePrinter(QPrinter& printer)
{
    const bool print = nextAnswer(Kind::PrintDialog, QStringLiteral("print dialog"));
    // On a No, or with no file name set, the printer stays as the caller passed it.
    if (print && !printToFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printToFile);
    }
    return print;
}

bool ScriptedPrompt::nextAnswer(Kind kind, const QString& text)
{
    // Logged before the queue is looked at, so an unexpected question still appears in texts().
    shown_.push_back({kind, text});
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    const bool result = answers_.front();
    answers_.pop_front();
    return result;
}

QString ScriptedPrompt::chooseOpenFile(const QString& caption, const QString&, const QString&)
{
    return nextPath(Kind::FileDialog, caption);
}

QString ScriptedPrompt::chooseFolder(const QString& caption, const QString&)
{
    return nextPath(Kind::FolderDialog, caption);
}

QString ScriptedPrompt::nextPath(Kind kind, const QString& caption)
{
    shown_.push_back({kind, caption});
    if (paths_.empty()) {
        ADD_FAILURE() << "unexpected file dialog: " << caption.toStdString();
        return {};
    }
    const QString path = paths_.front();
    paths_.pop_front();
    return path;
}

QStringList ScriptedPrompt::texts() const
{
    QStringList result;
    for (const Shown& s : shown_)
        result << s.text;
    return result;
}

QStringList ScriptedPrompt::messages() const
{
    QStringList result;
    for (const Shown& s : shown_)
        if (s.kind == Kind::Message)
            result << s.text;
    return result;
}

void ScriptedPrompt::clear()
{
    // Leftover answers are dropped silently, so a test that cares reads unusedAnswers() first;
    // printToFile and showMessagesAlso keep their values.
    answers_.clear();
    paths_.clear();
    shown_.clear();
}

} // namespace testing_support
