// GMime before Qt: GLib's headers use names that Qt defines as macros.
#include <gmime/gmime.h>

#include "platform/ReceivedMail.h"

#include <memory>
#include <mutex>

namespace platform {

namespace {

// Releases one GObject reference; unique_ptr skips the deleter for a null pointer, so a failed
// parse needs no check here.
struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, Unref>;

void InitOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Called for each MIME object of the message; `user` is the ReceivedMail being filled. Multipart
// containers are passed over, and so are parts without a file name, such as the usual body text.
void Collect(GMimeObject* /*parent*/, GMimeObject* part, gpointer user)
{
    if (!GMIME_IS_PART(part))
        return;
    auto* mail = static_cast<ReceivedMail*>(user);
    GMimePart* leaf = GMIME_PART(part);
    const char* name = g_mime_part_get_filename(leaf);
    if (!name || !*name)
        return;
    ReceivedAttachment attachment;
    attachment.fileName = QString::fromUtf8(name);
    // The content is borrowed from the part, so it is not wrapped in Owned. A named part without
    // content is still listed, with empty data.
    if (GMimeDataWrapper* content = g_mime_part_get_content(leaf)) {
        Owned<GMimeStream> out(g_mime_stream_mem_new());
        g_mime_data_wrapper_write_to_stream(content, out.get());
        GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
        // The byte array belongs to `out`, so its bytes are copied before the stream is released.
        attachment.data = QByteArray(reinterpret_cast<const char*>(bytes->data), static_cast<qsizetype>(bytes->len));
    }
    mail->attachments.push_back(std::move(attachment));
}

} // namespace

ReceivedMail ParseReceivedMail(const QByteArray& message)
{
    InitOnce();
    ReceivedMail mail;
    Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(message.constData(), static_cast<size_t>(message.size())));
    Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    Owned<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!parsed)
        return mail;
    // Keeps the instant but not the sender's UTC offset: the result is in local time.
    if (GDateTime* date = g_mime_message_get_date(parsed.get()))
        mail.date = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date));
    g_mime_message_foreach(parsed.get(), &Collect, &mail);
    return mail;
}

} // namespace platform
