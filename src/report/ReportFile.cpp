#include "report/ReportFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>
#include <algorithm>

namespace gabrolix::report {

namespace {

constexpr char kMagic[8] = {'G', 'B', 'X', 'Q', 'R', 'P', '\r', '\n'};
constexpr quint32 kVersion = 1;
constexpr int kHeaderSize = 8 + 4 + 8 + 32;
constexpr qint64 kMaxFileSize = qint64(512) * 1024 * 1024;
constexpr auto kStreamVersion = QDataStream::Qt_6_0;
// Pictures of a print are logos and symbols: all of a file's together stay far below this.
constexpr qint64 kMaxImagePixels = qint64(16) * 1024 * 1024;

QString Shown(const QString& fileName)
{
    return fileName.isEmpty() ? QString() : QStringLiteral(": ") + QDir::toNativeSeparators(fileName);
}

[[noreturn]] void Damaged(const QString& fileName)
{
    throw ReportError(QStringLiteral("A mentett nyomtatás sérült, nem tölthető be") + Shown(fileName));
}

// The paper: from a tenth of A4's width up to A0, either way round.
bool SanePage(qint32 width, qint32 height)
{
    return width >= 100 && height >= 100 && std::min(width, height) <= kA0Short && std::max(width, height) <= kA0Long;
}

// An item lies on its page: a line from end to end, a frame or a picture with its
// whole box; a frame is no wider than the page. A text starts on its page and may run
// past its right or bottom edge, as a long text in a box of its own width prints,
// though never past kMaxTextRun. Computed wide, so nothing overflows.
constexpr qint64 kMaxTextRun = 100 * kA0Long;
bool OnPage(quint8 kind, qint64 x, qint64 y, qint64 w, qint64 h, qint64 penWidth, qint64 pageW, qint64 pageH)
{
    const bool line = kind == quint8(PageItem::Kind::Line);
    if (!line && (w < 0 || h < 0))
        return false;
    const auto within = [](qint64 v, qint64 limit) { return v >= 0 && v <= limit; };
    const bool text = kind == quint8(PageItem::Kind::Text);
    const qint64 right = text ? kMaxTextRun : pageW, bottom = text ? kMaxTextRun : pageH;
    return within(x, pageW) && within(y, pageH) && within(x + w, right) && within(y + h, bottom)
           && within(penWidth, std::min(pageW, pageH));
}

// A colour as QDataStream writes it (a colour-model byte and five 16-bit values). Qt's own
// reader takes any model byte, and an unknown model is undefined behaviour wherever the
// colour is used later: the model is checked before Qt reads the bytes.
bool ReadColor(QDataStream& in, QColor& color)
{
    constexpr int kBytes = 1 + 5 * 2;
    char raw[kBytes];
    if (in.readRawData(raw, kBytes) != kBytes)
        return false;
    const int model = qint8(raw[0]);
    if (model < QColor::Invalid || model > QColor::ExtendedRgb)
        return false;
    QDataStream bytes(QByteArray(raw, kBytes));
    bytes.setVersion(in.version());
    bytes >> color;
    return bytes.status() == QDataStream::Ok;
}

quint8 FontFlags(const FontSpec& f)
{
    return quint8((f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0));
}

}  // namespace

QByteArray EncodeReportFile(const PageModel& model)
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << model.title << qint32(model.pageWidth) << qint32(model.pageHeight);
        out << quint32(model.images.size());
        for (const QImage& image : model.images) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            out << png;
        }
        out << quint32(model.pages.size());
        for (const Page& page : model.pages) {
            out << quint32(page.items.size());
            for (const PageItem& it : page.items) {
                out << quint8(it.kind) << qint32(it.rect.x()) << qint32(it.rect.y()) << qint32(it.rect.width())
                    << qint32(it.rect.height()) << it.text << it.font.family << it.font.size << FontFlags(it.font)
                    << qint32(it.align) << it.color << it.fill << qint32(it.penWidth) << qint32(it.penStyle)
                    << qint32(it.image) << it.source;
            }
        }
    }
    QByteArray file;
    {
        QDataStream out(&file, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out.writeRawData(kMagic, sizeof kMagic);
        out << kVersion << quint64(payload.size());
        const QByteArray hash = QCryptographicHash::hash(payload, QCryptographicHash::Sha256);
        out.writeRawData(hash.constData(), int(hash.size()));
        out.writeRawData(payload.constData(), int(payload.size()));
    }
    return file;
}

PageModel DecodeReportFile(const QByteArray& bytes, const QString& fileName)
{
    if (bytes.size() < qsizetype(sizeof kMagic) || memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        throw ReportError(QStringLiteral("A fájl nem mentett nyomtatás") + Shown(fileName));
    if (bytes.size() < kHeaderSize)
        Damaged(fileName);
    QDataStream head(bytes);
    head.setVersion(kStreamVersion);
    head.skipRawData(sizeof kMagic);
    quint32 version = 0;
    quint64 length = 0;
    head >> version >> length;
    if (version > kVersion || version == 0)
        throw ReportError(QStringLiteral("A mentett nyomtatás a program egy újabb változatával készült") +
                          Shown(fileName));
    if (length != quint64(bytes.size() - kHeaderSize))
        Damaged(fileName);
    const QByteArray payload = bytes.mid(kHeaderSize);
    if (QCryptographicHash::hash(payload, QCryptographicHash::Sha256) != bytes.mid(20, 32))
        Damaged(fileName);

    // The checksum matched; the bounds are still checked, so that no file can crash the reader.
    QDataStream in(payload);
    in.setVersion(kStreamVersion);
    PageModel model;
    qint32 width = 0, height = 0;
    quint32 imageCount = 0;
    in >> model.title >> width >> height >> imageCount;
    if (in.status() != QDataStream::Ok || !SanePage(width, height) || imageCount > quint32(payload.size()))
        Damaged(fileName);
    model.pageWidth = width;
    model.pageHeight = height;
    qint64 pixels = 0;
    for (quint32 i = 0; i < imageCount; ++i) {
        QByteArray png;
        in >> png;
        if (in.status() != QDataStream::Ok)
            Damaged(fileName);
        // The size from the header, before anything is decoded.
        QBuffer buffer(&png);
        QImageReader reader(&buffer, "PNG");
        const QSize size = reader.size();
        pixels += qint64(std::max(0, size.width())) * std::max(0, size.height());
        QImage image;
        if (!size.isValid() || pixels > kMaxImagePixels || !reader.read(&image))
            Damaged(fileName);
        model.images.push_back(image.convertToFormat(QImage::Format_ARGB32));
    }
    quint32 pageCount = 0;
    in >> pageCount;
    if (in.status() != QDataStream::Ok || pageCount > quint32(payload.size()))
        Damaged(fileName);
    model.pages.reserve(pageCount);
    for (quint32 p = 0; p < pageCount; ++p) {
        quint32 itemCount = 0;
        in >> itemCount;
        if (in.status() != QDataStream::Ok || itemCount > quint32(payload.size()))
            Damaged(fileName);
        Page page;
        page.items.reserve(std::min<quint32>(itemCount, 100000));
        for (quint32 i = 0; i < itemCount; ++i) {
            PageItem it;
            quint8 kind = 0, flags = 0;
            qint32 x, y, w, h, align, penWidth, penStyle, image;
            in >> kind >> x >> y >> w >> h >> it.text >> it.font.family >> it.font.size >> flags >> align;
            const bool colours = ReadColor(in, it.color) && ReadColor(in, it.fill);
            in >> penWidth >> penStyle >> image >> it.source;
            if (in.status() != QDataStream::Ok || !colours || kind > quint8(PageItem::Kind::Image) ||
                !OnPage(kind, x, y, w, h, penWidth, width, height) || penStyle < 0 ||
                penStyle > int(Qt::CustomDashLine) || !(it.font.size > 0 && it.font.size < 1000) ||
                image < -1 || image >= qint32(model.images.size()) ||
                (kind == quint8(PageItem::Kind::Image) && image < 0))
                Damaged(fileName);
            it.kind = PageItem::Kind(kind);
            it.rect = QRect(x, y, w, h);
            it.font.bold = flags & 1;
            it.font.italic = flags & 2;
            it.font.underline = flags & 4;
            it.align = align;
            it.penWidth = penWidth;
            it.penStyle = penStyle;
            it.image = image;
            page.items.push_back(std::move(it));
        }
        model.pages.push_back(std::move(page));
    }
    if (!in.atEnd())
        Damaged(fileName);
    return model;
}

void SaveReportFile(const PageModel& model, const QString& fileName)
{
    // Written aside and renamed: a failed save never leaves half a file under the name.
    QSaveFile file(fileName);
    const QByteArray bytes = EncodeReportFile(model);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ReportError(QStringLiteral("A nyomtatás nem menthető") + Shown(fileName));
}

PageModel LoadReportFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("A mentett nyomtatás nem nyitható meg") + Shown(fileName));
    if (file.size() > kMaxFileSize)
        throw ReportError(QStringLiteral("A fájl nem mentett nyomtatás") + Shown(fileName));
    return DecodeReportFile(file.readAll(), fileName);
}

}  // namespace gabrolix::report
