/*
 * Reads the text out of rich-text templates and writes plain text back as a small rich-text
 * document. RtfToPlainText walks the bytes once, with a stack holding one state per open group and
 * a buffer of code page 1252 bytes that is converted whenever another kind of character follows.
 * PlainTextToRtf writes only constructs the reader understands, including a last \par that the
 * reader drops again. The two file functions add reading and replacing on disk.
 */
#include "customs/RtfTemplates.h"

#include "store/Cp1252.h"
#include "store/FileIo.h"

#include <QSet>

#include <vector>

namespace customs {

namespace {

// Destinations whose content is not text of the document.
bool isSkippedDestination(const QByteArray& word)
{
    // Without this list the hex digits of a picture or the font names would turn up in the mail.
    // Of a field only the instruction is skipped, so its visible result is still read.
    static const QSet<QByteArray> skipped = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "footer", "headerl", "headerr",
        "headerf", "footerl", "footerr", "footerf", "footnote", "object", "themedata", "colorschememapping",
        "latentstyles", "datastore", "xmlnstbl", "listtable", "listoverridetable", "rsidtbl", "generator",
        "filetbl", "revtbl", "pgdsctbl", "operator", "author", "title", "subject", "keywords", "comment",
        "doccomm", "company", "bkmkstart", "bkmkend", "fldinst",
    };
    return skipped.contains(word);
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Not a hex digit; callers test for a negative value.
    return -1;
}

struct GroupState {
    bool skip = false;
    int unicodeSkip = 1; // \ucN: characters that stand in for a \u escape
};

} // namespace

QString RtfToPlainText(const QByteArray& rtf)
{
    QString text;
    std::string pendingBytes; // code page 1252 bytes not yet added
    const auto flushBytes = [&] {
        if (!pendingBytes.empty()) {
            text += store::Cp1252ToUnicode(pendingBytes);
            pendingBytes.clear();
        }
    };
    // Waiting bytes go out first, or this character would overtake text that stands before it.
    const auto addChar = [&](QChar c) {
        flushBytes();
        text += c;
    };

    std::vector<GroupState> groups{GroupState{}};
    int fallbackToSkip = 0; // characters still to skip after a \u escape
    const qsizetype n = rtf.size();
    qsizetype i = 0;
    bool groupStart = false; // just after "{": a "\*" there marks an optional destination

    const auto skipFallback = [&]() -> bool {
        if (fallbackToSkip > 0) {
            --fallbackToSkip;
            return true;
        }
        return false;
    };

    while (i < n) {
        const char c = rtf[i];
        // Fetched anew on each pass, because push_back may move the stack's elements.
        GroupState& state = groups.back();
        if (c == '{') {
            groups.push_back(state);
            groupStart = true;
            ++i;
            continue;
        }
        if (c == '}') {
            // The bottom state is never removed, so a surplus "}" cannot leave the stack empty.
            if (groups.size() > 1)
                groups.pop_back();
            groupStart = false;
            // Fallback characters do not reach beyond the group that holds the escape.
            fallbackToSkip = 0;
            ++i;
            continue;
        }
        const bool atGroupStart = groupStart;
        groupStart = false;
        // Line breaks in the file only fold the source; the text's own breaks come from \par and
        // its like.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (!state.skip && !skipFallback())
                pendingBytes += c;
            ++i;
            continue;
        }
        // A control symbol or word.
        if (i + 1 >= n)
            break;
        const char next = rtf[i + 1];
        if (!isLetter(next)) {
            i += 2;
            if (next == '\'') {
                // "\'e8" gives 14 * 16 + 8 = 232, the byte of "è" in code page 1252. When the two
                // digits are not valid, only the "\'" is passed over and what follows is read as
                // text.
                const int high = i < n ? hexValue(rtf[i]) : -1;
                const int low = i + 1 < n ? hexValue(rtf[i + 1]) : -1;
                if (high >= 0 && low >= 0) {
                    i += 2;
                    if (!state.skip && !skipFallback())
                        pendingBytes += static_cast<char>(high * 16 + low);
                }
            } else if (next == '*') {
                // The rest of the group is ignored whatever its name, until its "}" restores the
                // outer state.
                if (atGroupStart)
                    state.skip = true; // a destination this reader does not know
            } else if (next == '\\' || next == '{' || next == '}') {
                if (!state.skip && !skipFallback())
                    pendingBytes += next;
            } else if (next == '~') {
                if (!state.skip && !skipFallback())
                    addChar(QChar(0xa0));
            } else if (next == '\r' || next == '\n') {
                // A backslash before a line break is a paragraph mark. With CR LF the CR gives the
                // break and the LF is then dropped as folding, so only one is added.
                if (!state.skip)
                    addChar(u'\n');
            }
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && isLetter(rtf[j]))
            ++j;
        const QByteArray word = rtf.mid(i + 1, j - i - 1);
        bool hasParameter = false;
        int parameter = 0;
        qsizetype k = j;
        bool negative = false;
        if (k < n && rtf[k] == '-') {
            negative = true;
            ++k;
        }
        qsizetype digitsFrom = k;
        while (k < n && isDigit(rtf[k]) && k - digitsFrom < 10) {
            parameter = parameter * 10 + (rtf[k] - '0');
            ++k;
        }
        // Without digits j stays at the end of the letters, so the "-" in "\par-" is kept as text.
        if (k > digitsFrom) {
            hasParameter = true;
            j = k;
            if (negative)
                parameter = -parameter;
        }
        if (j < n && rtf[j] == ' ')
            ++j; // the delimiting blank belongs to the word
        i = j;

        // These names open a destination only as the first word of a group; elsewhere they fall
        // through and are ignored.
        if (atGroupStart && isSkippedDestination(word)) {
            state.skip = true;
            continue;
        }
        // Words in a skipped group are still parsed, to find where they end, but have no effect.
        if (state.skip)
            continue;
        if (word == "par" || word == "line" || word == "sect" || word == "page") {
            addChar(u'\n');
        } else if (word == "tab") {
            addChar(u'\t');
        } else if (word == "uc" && hasParameter) {
            state.unicodeSkip = std::max(0, parameter);
        } else if (word == "u" && hasParameter) {
            // RTF writes the code unit as a signed 16-bit number: -1279 stands for 65536 - 1279 =
            // 64257. A character beyond 16 bits arrives as two escapes, one for each surrogate.
            addChar(QChar(static_cast<char16_t>(parameter < 0 ? parameter + 65536 : parameter)));
            fallbackToSkip = state.unicodeSkip;
        } else if (word == "emdash") {
            addChar(QChar(0x2014));
        } else if (word == "endash") {
            addChar(QChar(0x2013));
        } else if (word == "lquote") {
            addChar(QChar(0x2018));
        } else if (word == "rquote") {
            addChar(QChar(0x2019));
        } else if (word == "ldblquote") {
            addChar(QChar(0x201c));
        } else if (word == "rdblquote") {
            addChar(QChar(0x201d));
        } else if (word == "bullet") {
            addChar(QChar(0x2022));
        }
    }
    flushBytes();
    // A word processor ends the document with a paragraph mark of its own.
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

QByteArray PlainTextToRtf(const QString& text)
{
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QByteArray body;
    for (qsizetype i = 0; i < normal.size(); ++i) {
        const QChar c = normal.at(i);
        if (c == u'\n') {
            body += "\\par\r\n";
        } else if (c == u'\t') {
            // The blank ends the control word; without it letters that follow would become part of
            // its name.
            body += "\\tab ";
        } else if (c == u'\\' || c == u'{' || c == u'}') {
            body += '\\';
            body += static_cast<char>(c.unicode());
        } else if (c.unicode() >= 0x20 && c.unicode() < 0x80) {
            body += static_cast<char>(c.unicode());
        } else if (c.unicode() < 0x20) {
            // other control characters carry no text
        } else {
            const std::string bytes = store::UnicodeToCp1252(QString(c));
            // A real "?" was handled as ASCII above, so here it means that the code page has no
            // such character.
            if (bytes.size() == 1 && bytes[0] != '?') {
                body += "\\'" + QByteArray::number(static_cast<unsigned char>(bytes[0]), 16).rightJustified(2, '0');
            } else {
                body += "\\u" + QByteArray::number(static_cast<qint16>(c.unicode())) + '?';
            }
        }
    }
    // The closing \par is there even for an empty text; RtfToPlainText removes one final line
    // break, so the text's own last break survives a round trip.
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}}\r\n"
           "\\viewkind4\\pard\\f0\\fs20 "
        + body + "\\par\r\n}\r\n";
}

std::optional<QString> ReadBodyTemplate(const std::filesystem::path& file)
{
    // With an error code a failing check does not throw; the template then counts as missing.
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return std::nullopt;
    return RtfToPlainText(store::ReadFileBytes(file));
}

void WriteBodyTemplate(const std::filesystem::path& file, const QString& text)
{
    store::WriteFileAtomically(file, PlainTextToRtf(text));
}

} // namespace customs
