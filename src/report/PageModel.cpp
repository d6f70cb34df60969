/*
 * Implements the page model's lookups, each walking pages and items in layout order. The pointers
 * returned point into the model's own vectors and stay valid only while those vectors are
 * unchanged.
 */
#include "report/PageModel.h"

namespace gabrolix::report {

int PageModel::addImage(const QImage& image)
{
    images.push_back(image.convertToFormat(QImage::Format_ARGB32));
    // The index is that of the image just appended, so items refer to it by position.
    return int(images.size()) - 1;
}

QStringList PageModel::texts(int page) const
{
    QStringList out;
    // An out-of-range page gives an empty list rather than failing.
    if (page < 0 || page >= pageCount())
        return out;
    for (const PageItem& item : pages[size_t(page)].items)
        if (item.kind == PageItem::Kind::Text)
            out << item.text;
    return out;
}

const PageItem* PageModel::findText(int page, const QString& text) const
{
    if (page < 0 || page >= pageCount())
        return nullptr;
    for (const PageItem& item : pages[size_t(page)].items)
        if (item.kind == PageItem::Kind::Text && item.text == text)
            return &item;
    return nullptr;
}

const PageItem* PageModel::findSource(int page, const QString& source) const
{
    if (page < 0 || page >= pageCount())
        return nullptr;
    for (const PageItem& item : pages[size_t(page)].items)
        if (item.source.compare(source, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

std::vector<std::pair<int, const PageItem*>> PageModel::itemsOf(const QString& source) const
{
    std::vector<std::pair<int, const PageItem*>> out;
    for (int p = 0; p < pageCount(); ++p)
        for (const PageItem& item : pages[size_t(p)].items)
            if (item.source.compare(source, Qt::CaseInsensitive) == 0)
                out.emplace_back(p, &item);
    return out;
}

bool PageModel::operator==(const PageModel& other) const
{
    // The preview heading takes no part in equality.
    return title == other.title && pageWidth == other.pageWidth && pageHeight == other.pageHeight &&
           pages == other.pages && images == other.images;
}

}  // namespace gabrolix::report
