#pragma once

#include <QString>
#include <QStringView>

namespace store {

// The user code of the customs telematic service (`CODUTE`) begins every flow's name and chooses
// the files the signing-folder cleanup deletes: exactly four capital letters or digits.
bool IsValidUserCode(QStringView code);

inline const QString kBadUserCodeMessage =
    QStringLiteral("CODICE UTENTE DEL SERVIZIO TELEMATICO ERRATO: DEVONO ESSERE 4 LETTERE MAIUSCOLE O CIFRE");

// The part of a flow file's name after the user code: the flow's month and day (MMDD), ".C" and
// its number on two digits ("0315.C07"). A date that is not a date gives "0000" for MMDD.
QString FlowFileSuffix(int number, double date);

} // namespace store
