#pragma once

#include "customs/PecAccount.h"
#include "platform/MailTransport.h"

#include <QDateTime>
#include <QString>

#include <filesystem>
#include <optional>

namespace store {
class Context;
}

namespace customs {

// Sending a letter to the customs office by certified mail. The letter screens hand their
// document over in `MovChosen` and name its kind in `ModeLetter`:
//   "P" advance communication: `Number`, `DATMOV` (production date), `NUMCTT` (yearly number);
//   "B" year-end declaration: `TBIRRA` (PDF name without extension), `NUMDOC` (year);
//   "A" statement of excise due: `TBIRRA` (PDF file name), `DATMOV` and `DATPRE` (the period).
// Only "P" is written back: a successful send stamps the communication in its .PRV file.

// What the mail screen shows and sends for the document handed over.
struct LetterMail {
    QChar kind;
    std::filesystem::path attachment;
    QString attachmentCaption;     // the caption of the button that opens it
    QString subject;
    std::filesystem::path bodyTemplate;
    QString defaultBody;           // the body when there is no template
    bool mustViewAttachment = false;
};

// The letter of the kind in `ModeLetter`, with `MovChosen` and `CompanyData`; nothing for another
// kind or a file name that is not a plain name.
std::optional<LetterMail> PrepareLetterMail(const store::Context& ctx);

// The proposed body: the template's text when there is one, else the default.
QString ProposedBody(const LetterMail& letter);

// How the account's server is reached: port by the choice, TLS from the start on 465 and by
// STARTTLS on the other ports when encryption is ticked; the login only over TLS and only when
// authentication is ticked.
platform::MailServer MailServerFor(const store::Context& ctx, const PecAccount& account);

// The message and, when the account asks for it and the message went out, the copy to the own
// address; each outcome told to the user as the office knows it ("ERRORE: ...", "Invio PEC non
// riuscito", "PEC inviata alle ore: ...", "PEC INVIATA", and the copy's). True when the message
// itself was sent.
bool SendLetterMail(store::Context& ctx, const PecAccount& account, const LetterMail& letter,
                    const QString& subject, const QString& body);

// The stamp of a sent advance communication: the first record of REGISTRI/<year>.PRV with the
// handed-over `Number` gets `DATPRE` := the day of `when` and `LMOSTO` := its "HH:MM", under the
// file's lock. False when the file is missing or holds no such record. Throws IoError.
bool StampAdvanceCommunication(store::Context& ctx, const QDateTime& when);

// The hand-over from a letter screen: `ModeLetter` := the kind and the mail screen shown over it.
// Set `MovChosen` first (see above).
void SendLetterByCertifiedMail(store::Context& ctx, QChar kind);

// An error text as the messages show it: every character of code 13 or below removed.
QString OneLineError(const QString& error);

} // namespace customs
