/*
 * Builds the object model of a band report. Elements hold geometry converted once from millimetres
 * to whole units, and each band owns its elements and a chain of child bands. The Report owns one
 * slot per fixed band kind plus an ordered list of groups, and every named band and element is
 * entered in a case-insensitive index. That index throws ReportError on a duplicate name, so
 * registering a new component always happens before the component is handed to its owner. Row
 * reads a field at a fixed position of a dataset, ValueText formats a value for printing, and
 * FitToRoom widens a text to the free space on its line.
 */
#include "report/Report.h"

#include "base/HuFormat.h"
#include "db/DataSet.h"
#include "report/Measure.h"

#include <QDir>
#include <QRegularExpression>

namespace gabrolix::report {

// ---- Row --------------------------------------------------------------------

QVariant Row::value(const QString& field) const
{
    if (!isValid())
        return {};
    // The name is resolved to an index here; range checking is left to the index overload.
    return value(m_ds->FieldIndex(field));
}

QVariant Row::value(int fieldIndex) const
{
    // Rejects any index outside 0..FieldCount()-1, so a bad index yields a null QVariant rather
    // than a dataset read.
    if (!isValid() || fieldIndex < 0 || fieldIndex >= m_ds->FieldCount())
        return {};
    return m_ds->ValueAt(m_pos, fieldIndex);
}

// ---- Elements -----------------------------------------------------------------

Element::Element(Kind kind, Band* band, const QString& name, const RectMm& r)
    : m_kind(kind), m_band(band), m_name(name)
{
    setGeometryMm(r);
}

Element::~Element() = default;

void Element::setGeometryMm(const RectMm& r)
{
    // Each side is converted separately, so the stored rectangle is in whole units.
    m_rect = QRect(Units(r.x), Units(r.y), Units(r.w), Units(r.h));
}

void Element::moveToMm(double x, double y)
{
    m_rect.moveTo(Units(x), Units(y));
}

// The report's default font is copied when the element is built; changing the default later leaves
// existing elements unchanged.
TextElement::TextElement(Kind kind, Band* band, const QString& name, const RectMm& r)
    : Element(kind, band, name, r), m_font(band->report().defaultFont())
{
}

Label::Label(Band* band, const QString& name, const QString& text, const RectMm& r)
    : TextElement(Kind::Label, band, name, r), m_text(text)
{
}

QString ValueText::format(const QVariant& v) const
{
    // A null or invalid value returns an empty string, so the prefix and suffix are not printed
    // either.
    if (!v.isValid() || v.isNull())
        return QString();
    QString body;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        body = m_mask.isEmpty() ? hu::FloatToStr(v.toDouble()) : hu::FormatFloat(m_mask, v.toDouble());
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Integers with a mask go through the float formatter as doubles; without a mask they
        // print as plain whole numbers.
        body = m_mask.isEmpty() ? QString::number(v.toLongLong()) : hu::FormatFloat(m_mask, v.toDouble());
        break;
    case QMetaType::Bool:
        body = hu::BoolToStr(v.toBool());
        break;
    case QMetaType::QDate:
        body = m_mask.isEmpty() ? hu::DateToStr(v.toDate()) : v.toDate().toString(m_mask);
        break;
    case QMetaType::QDateTime:
        body = m_mask.isEmpty() ? hu::DateTimeToStr(v.toDateTime()) : v.toDateTime().toString(m_mask);
        break;
    case QMetaType::QTime:
        body = m_mask.isEmpty() ? hu::TimeToStr(v.toTime()) : v.toTime().toString(m_mask);
        break;
    default:
        // Any other type uses QVariant's own string conversion, with no mask applied.
        body = v.toString();
    }
    return m_prefix + body + m_suffix;
}

DataText::DataText(Band* band, const QString& name, const QString& field, const RectMm& r)
    : ValueText(Kind::DataText, band, name, r), m_field(field)
{
}

ExprText::ExprText(Band* band, const QString& name, const RectMm& r) : ValueText(Kind::Expr, band, name, r) {}

void ExprText::setValue(Expression e)
{
    m_function = Function::Value;
    m_expression = std::move(e);
}

void ExprText::setSum(const QString& field)
{
    m_function = Function::Sum;
    m_sumField = field;
    // A field sum clears the expression and an expression sum clears the field, so exactly one
    // source is set for Sum.
    m_expression = nullptr;
}

void ExprText::setSum(Expression e)
{
    m_function = Function::Sum;
    m_sumField.clear();
    m_expression = std::move(e);
}

void ExprText::setCount()
{
    // Only the function changes; any expression or sum field set before is kept but not used by
    // Count or Counter.
    m_function = Function::Count;
}

void ExprText::setCounter()
{
    m_function = Function::Counter;
}

QVariant ExprText::value() const
{
    switch (m_function) {
    // Computed on demand from the row last stored in m_row; without an expression or a valid row
    // it is null.
    case Function::Value: return m_expression && m_row.isValid() ? m_expression(m_row) : QVariant();
    // m_carry holds the compensation term of the running sum, so the total is the two added
    // together.
    case Function::Sum: return m_sum + m_carry;
    case Function::Count:
    case Function::Counter: return m_count;
    }
    return {};
}

SysData::SysData(Band* band, const QString& name, Kind kind, const RectMm& r)
    : ValueText(Element::Kind::SysData, band, name, r), m_kind(kind)
{
}

Memo::Memo(Band* band, const QString& name, const RectMm& r) : TextElement(Kind::Memo, band, name, r) {}

void Memo::setText(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    // "\r\n" is listed first so a CRLF counts as one break; an empty text gives one empty line.
    m_lines = text.split(breaks);
}

Image::Image(Band* band, const QString& name, const RectMm& r, Mode mode)
    : Element(Kind::Image, band, name, r), m_mode(mode)
{
}

void Image::loadFromFile(const QString& fileName)
{
    QImage img;
    if (!img.load(fileName))
        throw ReportError(QStringLiteral("A kép nem tölthető be: ") + QDir::toNativeSeparators(fileName));
    // The current picture is replaced only after a successful load, so a failed load keeps the old
    // one.
    m_image = img;
}

Shape::Shape(Band* band, const QString& name, Form form, const RectMm& r)
    : Element(Kind::Shape, band, name, r), m_form(form)
{
}

// ---- Bands ------------------------------------------------------------------

Band::Band(Report* report, Type type, const QString& name, double heightMm)
    : m_report(report), m_type(type), m_name(name), m_height(Units(heightMm))
{
}

Band::~Band() = default;

Band::Type Band::ownerType() const
{
    const Band* b = this;
    // Climbs parent links to the head of the chain; a band that is not a child returns its own
    // type.
    while (b->m_parent)
        b = b->m_parent;
    return b->m_type;
}

Band* Band::addChild(const QString& name, double heightMm)
{
    Band* last = this;
    // Walks to the end of the chain, so addChild called on any band of a chain appends after the
    // last child, and the new child's parent is that last band.
    while (last->m_child)
        last = last->m_child.get();
    std::unique_ptr<Band> child(new Band(m_report, Type::Child, name, heightMm));
    child->m_parent = last;
    // Registered before ownership moves, so a duplicate name throws while the unique_ptr still
    // frees the child and the chain stays unchanged.
    m_report->registerBand(child.get());
    last->m_child = std::move(child);
    return last->m_child.get();
}

template <class T, class... A>
T* Band::add(A&&... args)
{
    auto e = std::make_unique<T>(this, std::forward<A>(args)...);
    // Registration comes before push_back for the same reason: a name clash leaves the band's
    // element list untouched.
    m_report->registerElement(e.get());
    T* raw = e.get();
    m_elements.push_back(std::move(e));
    return raw;
}

Label* Band::addLabel(const QString& name, const QString& text, const RectMm& r)
{
    return add<Label>(name, text, r);
}

DataText* Band::addDataText(const QString& name, const QString& field, const RectMm& r, const QString& mask)
{
    DataText* t = add<DataText>(name, field, r);
    t->setMask(mask);
    return t;
}

ExprText* Band::addExpr(const QString& name, ExprText::Expression e, const RectMm& r, const QString& mask)
{
    ExprText* t = add<ExprText>(name, r);
    t->setValue(std::move(e));
    t->setMask(mask);
    return t;
}

ExprText* Band::addSum(const QString& name, const QString& field, const RectMm& r, const QString& mask)
{
    ExprText* t = add<ExprText>(name, r);
    t->setSum(field);
    t->setMask(mask);
    return t;
}

ExprText* Band::addCount(const QString& name, const RectMm& r)
{
    ExprText* t = add<ExprText>(name, r);
    t->setCount();
    return t;
}

ExprText* Band::addCounter(const QString& name, const RectMm& r)
{
    ExprText* t = add<ExprText>(name, r);
    t->setCounter();
    return t;
}

SysData* Band::addSysData(const QString& name, SysData::Kind kind, const RectMm& r)
{
    return add<SysData>(name, kind, r);
}

Memo* Band::addMemo(const QString& name, const RectMm& r)
{
    return add<Memo>(name, r);
}

Image* Band::addImage(const QString& name, const RectMm& r, Image::Mode mode)
{
    return add<Image>(name, r, mode);
}

Shape* Band::addHLine(const QString& name, const RectMm& r)
{
    return add<Shape>(name, Shape::Form::HLine, r);
}

Shape* Band::addVLine(const QString& name, const RectMm& r)
{
    return add<Shape>(name, Shape::Form::VLine, r);
}

Shape* Band::addRect(const QString& name, const RectMm& r)
{
    return add<Shape>(name, Shape::Form::Rect, r);
}

GroupBand::GroupBand(Report* report, const QString& name, const QString& keyFields, double heightMm)
    : Band(report, Type::GroupHeader, name, heightMm)
{
    setKeyFields(keyFields);
}

void GroupBand::setKeyFields(const QString& fields)
{
    m_keyFields.clear();
    // For example, "BizSzam; Datum" gives the keys BizSzam and Datum, and empty parts such as ";;"
    // are dropped.
    for (const QString& f : fields.split(u';', Qt::SkipEmptyParts))
        m_keyFields << f.trimmed();
}

Band* GroupBand::addFooter(const QString& name, double heightMm)
{
    // A group has at most one footer; the footer is a separate band, not one of the group's own
    // elements.
    if (m_footer)
        throw ReportError(QStringLiteral("A csoportnak már van lábléce: ") + this->name());
    std::unique_ptr<Band> footer(new Band(&report(), Type::GroupFooter, name, heightMm));
    report().registerBand(footer.get());
    m_footer = std::move(footer);
    return m_footer.get();
}

// ---- Report -----------------------------------------------------------------

Report::Report(const QString& name) : m_name(name) {}

Report::~Report() = default;

void Report::setMarginsMm(double left, double top, double right, double bottom)
{
    m_marginLeft = Units(left);
    m_marginTop = Units(top);
    m_marginRight = Units(right);
    m_marginBottom = Units(bottom);
}

int Report::pageWidth() const
{
    // Landscape swaps the A4 width and height.
    return m_orientation == Orientation::Portrait ? kA4Width : kA4Height;
}

int Report::pageHeight() const
{
    return m_orientation == Orientation::Portrait ? kA4Height : kA4Width;
}

QRect Report::contentRect() const
{
    // The content rectangle is in units and starts at the top-left margin.
    return QRect(m_marginLeft, m_marginTop, pageWidth() - m_marginLeft - m_marginRight,
                 pageHeight() - m_marginTop - m_marginBottom);
}

namespace {
// Names are unique within a report, compared without case; an unnamed item is not indexed.
template <class T>
void IndexByName(QHash<QString, T*>& index, T* item, const QString& clash)
{
    // Unnamed items are never indexed, so any number of anonymous captions can coexist.
    if (item->name().isEmpty())
        return;
    const QString key = item->name().toLower();
    // Keys are lower-cased, so "QRLabel1" and "qrlabel1" clash.
    if (index.contains(key))
        throw ReportError(clash + item->name());
    index.insert(key, item);
}
}  // namespace

void Report::registerElement(Element* e)
{
    IndexByName(m_elementIndex, e, QStringLiteral("Két elem azonos néven a jelentésben: "));
}

void Report::registerBand(Band* b)
{
    IndexByName(m_bandIndex, b, QStringLiteral("Két sáv azonos néven a jelentésben: "));
}

Band* Report::makeBand(std::unique_ptr<Band>& slot, Band::Type type, const QString& name, double heightMm)
{
    // Each fixed band kind exists once; a second add of the same kind throws before anything is
    // built.
    if (slot)
        throw ReportError(QStringLiteral("A jelentésben már van ilyen sáv: ") + name);
    std::unique_ptr<Band> band(new Band(this, type, name, heightMm));
    registerBand(band.get());
    slot = std::move(band);
    return slot.get();
}

Band* Report::addTitle(const QString& name, double h) { return makeBand(m_titleBand, Band::Type::Title, name, h); }
Band* Report::addPageHeader(const QString& name, double h) { return makeBand(m_pageHeader, Band::Type::PageHeader, name, h); }
Band* Report::addColumnHeader(const QString& name, double h) { return makeBand(m_columnHeader, Band::Type::ColumnHeader, name, h); }
Band* Report::addDetail(const QString& name, double h) { return makeBand(m_detail, Band::Type::Detail, name, h); }
Band* Report::addSummary(const QString& name, double h) { return makeBand(m_summary, Band::Type::Summary, name, h); }
Band* Report::addPageFooter(const QString& name, double h) { return makeBand(m_pageFooter, Band::Type::PageFooter, name, h); }

GroupBand* Report::addGroup(const QString& name, const QString& keyFields, double heightMm)
{
    // Groups are kept in call order, which is taken as nesting order (the outermost first).
    std::unique_ptr<GroupBand> g(new GroupBand(this, name, keyFields, heightMm));
    registerBand(g.get());
    m_groups.push_back(std::move(g));
    return m_groups.back().get();
}

void Report::bindRows(db::DataSet* ds)
{
    setDataSet(ds);
    // Only the detail band and the group headers are rebound; data texts in group footers, child
    // bands and the other bands keep their own dataset.
    std::vector<Band*> bands{detail()};
    for (const auto& g : groups())
        bands.push_back(g.get());
    for (Band* b : bands)
        for (const auto& e : b->elements())
            if (auto* t = dynamic_cast<DataText*>(e.get()))
                t->setDataSet(ds);
}

QString Report::heading() const
{
    // An empty label name skips the lookup, and a name that belongs to a non-Label element yields
    // an empty heading.
    const auto* l = m_headingLabel.isEmpty() ? nullptr : dynamic_cast<const Label*>(find(m_headingLabel));
    return l ? l->text().trimmed() : QString();
}

Element* Report::find(const QString& name) const
{
    // Lower-cases the name so lookups ignore case, matching how IndexByName stored the key.
    return m_elementIndex.value(name.toLower(), nullptr);
}

Band* Report::findBand(const QString& name) const
{
    return m_bandIndex.value(name.toLower(), nullptr);
}

Band* Report::band(const QString& name) const
{
    Band* b = findBand(name);
    // Unlike findBand, a missing band is an error here.
    if (!b)
        throw ReportError(QStringLiteral("Nincs ilyen sáv a jelentésben: ") + name);
    return b;
}

void Report::missing(const QString& name) const
{
    // Called after a failed cast in element<T>; it tells "exists but of another kind" apart from
    // "absent", and it always throws.
    if (find(name))
        throw ReportError(QStringLiteral("A jelentés eleme más fajtájú: ") + name);
    throw ReportError(QStringLiteral("Nincs ilyen elem a jelentésben: ") + name);
}

void FitToRoom(TextElement& text, double minPoints)
{
    Measure measure;
    // Gives an element's vertical extent; a text of height 0 spans one measured line of its font,
    // while a zero-height shape or image spans only its top.
    const auto lineOf = [&](const Element& e) {
        const QRect g = e.geometry();
        int h = g.height();
        if (h <= 0)
            h = e.kind() == Element::Kind::Shape || e.kind() == Element::Kind::Image
                    ? 0
                    : measure.lineHeight(static_cast<const TextElement&>(e).font());
        return std::pair{g.y(), g.y() + h};
    };
    const QRect g = text.geometry();
    const auto [top, bottom] = lineOf(text);
    // The default right limit is the content width, which in band coordinates is the band's right
    // edge.
    int right = text.band()->report().contentRect().width();
    if (g.width() > 0)
        right = std::min(right, g.x() + g.width());
    for (const auto& other : text.band()->elements()) {
        // The text itself, disabled elements and shapes (lines and frames) never limit the room.
        if (other.get() == &text || !other->isEnabled() || other->kind() == Element::Kind::Shape)
            continue;
        const QRect o = other->geometry();
        const auto [otop, obottom] = lineOf(*other);
        // Only an element that starts to the right and overlaps the text's line vertically counts;
        // the room stops 1 mm before it, and the nearest such element wins through std::min.
        if (o.x() > g.x() && otop < bottom && top < obottom)
            right = std::min(right, o.x() - Units(1));
    }
    // With no room to the right, the geometry and the fit setting stay as they were.
    if (right > g.x()) {
        // The height is kept, so a zero-height text is still measured from its font when printed.
        text.setGeometry(QRect(g.x(), g.y(), right - g.x(), g.height()));
        text.setFit(minPoints);
    }
}

}  // namespace gabrolix::report
