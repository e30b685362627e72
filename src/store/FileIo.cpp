#include "store/FileIo.h"

#include "store/IoError.h"

#include <QFile>
#include <QSaveFile>

namespace store {

QByteArray ReadFileBytes(const std::filesystem::path& path)
{
    QFile file(PathText(path));
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("Errore di lettura del file %1: %2").arg(PathText(path), file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw IoError(QStringLiteral("Errore di lettura del file %1: %2").arg(PathText(path), file.errorString()));
    return bytes;
}

void WriteFileAtomically(const std::filesystem::path& path, const QByteArray& content)
{
    WriteFileAtomically(path, {QByteArrayView(content)});
}

void WriteFileAtomically(const std::filesystem::path& path, std::initializer_list<QByteArrayView> pieces)
{
    const auto fail = [&](const QString& reason) {
        throw IoError(QStringLiteral("Errore di scrittura del file %1: %2").arg(PathText(path), reason));
    };
    QSaveFile file(PathText(path));
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    for (const QByteArrayView piece : pieces) {
        if (file.write(piece.data(), piece.size()) != piece.size()) {
            const QString reason = file.errorString();
            file.cancelWriting();
            fail(reason);
        }
    }
    if (!file.commit())
        fail(file.errorString());
}

} // namespace store
