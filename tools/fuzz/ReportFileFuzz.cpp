// libFuzzer target: the saved report file's reader and the page rendering behind
// the preview. The input is the payload; the target wraps it in a header with a
// matching checksum, since a damaged checksum is refused before anything is read.
// A file the reader takes must render without undefined behaviour or a huge image.
#include "report/Render.h"
#include "report/ReportFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QGuiApplication>
#include <cstdlib>

using namespace gabrolix::report;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray payload(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray file;
    {
        QDataStream out(&file, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out.writeRawData("GBXQRP\r\n", 8);
        out << quint32(1) << quint64(payload.size());
        const QByteArray hash = QCryptographicHash::hash(payload, QCryptographicHash::Sha256);
        out.writeRawData(hash.constData(), int(hash.size()));
        out.writeRawData(payload.constData(), int(payload.size()));
    }
    try {
        const PageModel model = DecodeReportFile(file);
        for (int page = 0; page < std::min(model.pageCount(), 2); ++page) {
            // The preview's highest zoom on a high-density screen.
            const QImage image = RenderPageImage(model, page, 96 * 4.0 * 3);
            if (qint64(image.width()) * image.height() > kMaxPageImagePixels + image.width() + image.height())
                std::abort();
        }
    } catch (const ReportError&) {
    }
    return 0;
}
