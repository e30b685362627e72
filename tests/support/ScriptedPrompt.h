#pragma once

#include "platform/Prompt.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

namespace testing_support {

// Records every message and question and answers the questions from a script. A question
// with no scripted answer left fails the test (and is answered No), so a test never passes
// by accident on an unexpected question.
class ScriptedPrompt final : public platform::Prompt {
public:
    enum class Kind { Message, YesNo, NoOk, NoOkDefaultNo, PrintDialog, FileDialog, FolderDialog };

    struct Shown {
        Kind kind;
        QString text;
    };

    // Queue the answers of the next questions, in order (true = Yes / OK).
    void answer(bool yesOrOk);
    void answer(std::initializer_list<bool> answers);

    void showMessage(const QString& text) override;
    bool askYesNo(const QString& text, platform::PromptIcon icon) override;
    bool askNoOk(const QString& text, platform::PromptIcon icon) override;
    bool askNoOkDefaultNo(const QString& text, platform::PromptIcon icon) override;
    // The print dialog takes the next scripted answer too; on "print" the printer is set to write
    // a PDF file to `printToFile` (when set), so that a test can read what was printed.
    bool choosePrinter(QPrinter& printer) override;
    QString printToFile;
    // File and folder dialogs answer from their own queue (an empty text: cancelled).
    QString chooseOpenFile(const QString& caption, const QString& startFolder, const QString& filter) override;
    QString chooseFolder(const QString& caption, const QString& startFolder) override;
    void answerPath(const QString& path) { paths_.push_back(path); }

    const std::vector<Shown>& shown() const { return shown_; }
    QStringList texts() const;          // every text shown, messages and questions alike
    QStringList messages() const;       // the plain messages only
    std::size_t unusedAnswers() const { return answers_.size(); }
    void clear();

    // When set, plain messages are also shown by this prompt (a real message box, see RealMessageBoxes).
    platform::Prompt* showMessagesAlso = nullptr;

private:
    bool nextAnswer(Kind kind, const QString& text);

    QString nextPath(Kind kind, const QString& caption);

    std::deque<bool> answers_;
    std::deque<QString> paths_;
    std::vector<Shown> shown_;
};

} // namespace testing_support
