#pragma once
// Band reports. A report is a set of bands laid over the rows of a dataset:
//
//   page header (+ children: e.g. the column titles)   every page (page 1 only with firstPageHeader)
//   title                                                once, on page 1 under the page header
//   column header                                        every page
//   group header (outer ... inner)                       when the group's key changes
//   detail                                               once per row (once in all without a dataset)
//   group footer (inner ... outer)                       after the last row of a group, on that row
//   summary (+ children: e.g. the signature band)        once, after the last row
//   page footer                                          at the foot of every page (the last one only
//                                                        with lastPageFooter)
//
// Bands hold elements (labels, data texts, expressions, system data, memos, images,
// lines and frames), each with a component name by which the report finds it:
//
//   class TqrpFokszam : public report::Report {       // a report is a Report built in its constructor
//   public:
//       TqrpFokszam() : Report("qrpFokszam") {
//           setMarginsMm(10);
//           auto* head = addPageHeader("QRBand1", 30);
//           head->addLabel("QRLabel1", "Főkönyvi számok listája", {60, 2, 0, 0})->setFont({.size = 16, .bold = true});
//           head->addSysData("QRSysData1", SysData::Kind::PageNumber, {170, 2, 20, 5})->setPrefix("Oldal: ");
//           auto* cols = head->addChild("ChildBand1", 8);
//           cols->addLabel("QRLabel4", "Főkönyvi szám", {0, 1, 30, 5});
//           auto* detail = addDetail("QRBand2", 6);
//           detail->addDataText("QRDBText1", "FokonyviSzam", {0, 0.5, 30, 5});
//           addSummary("QRBand3", 10)->addCount("QRExpr1", {40, 2, 20, 5});
//       }
//   };
//   TqrpFokszam rep; rep.setDataSet(&table); rep.label("QRLabel1")->setText("...");
//   PageModel pages = rep.prepare();   // then ShowPreview(pages, ...), WritePdf(...)
//
// Geometry is given in millimetres relative to the band's top left corner (the
// left margin); a width or height of 0 is measured from the text. Names compare
// without regard to case and are unique within a report; anonymous elements
// (fixed captions) may have an empty name.

#include "report/PageModel.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace gabrolix::db {
class DataSet;
}

namespace gabrolix::report {

class Band;
class GroupBand;
class Report;
class Engine;

struct RectMm {
    double x = 0, y = 0, w = 0, h = 0;
};

// What the lists share: the width between 10 mm margins of an A4 portrait page, a text
// at the top of its box, and the silver of shaded heads.
inline constexpr double kPortraitWidth = 190;
inline constexpr Qt::Alignment kTopLeft = Qt::AlignLeft | Qt::AlignTop;
inline constexpr Qt::Alignment kTopRight = Qt::AlignRight | Qt::AlignTop;
inline constexpr Qt::Alignment kTopCentre = Qt::AlignHCenter | Qt::AlignTop;
inline const QColor kSilver{0xC0, 0xC0, 0xC0};

// A row of a dataset, read without moving the dataset (group keys, expressions).
class Row {
public:
    Row() = default;
    Row(db::DataSet* dataSet, int position) : m_ds(dataSet), m_pos(position) {}
    bool isValid() const { return m_ds && m_pos >= 0; }
    db::DataSet* dataSet() const { return m_ds; }
    int position() const { return m_pos; }
    // Null for no row or an unknown field.
    QVariant value(const QString& field) const;
    QVariant value(int fieldIndex) const;

private:
    db::DataSet* m_ds = nullptr;
    int m_pos = -1;
};

// What a before-print hook gets.
struct PrintContext {
    Report& report;
    db::DataSet* dataSet;  // the report's dataset on the current row; nullptr without one
    Row row;
    int page;               // the page being filled (1-based)
    bool printBand = true;  // false skips this one print; setEnabled(false) on the band skips it for good
};

class Element {
public:
    enum class Kind { Label, DataText, Expr, SysData, Memo, Image, Shape };
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    Kind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    Band* band() const { return m_band; }

    QRect geometry() const { return m_rect; }  // units
    void setGeometry(const QRect& units) { m_rect = units; }
    void setGeometryMm(const RectMm& r);
    void moveToMm(double x, double y);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    // Background (texts, frames); invalid: transparent. Hooks may change it per row; it stays until changed.
    const QColor& background() const { return m_background; }
    void setBackground(const QColor& c) { m_background = c; }

protected:
    Element(Kind kind, Band* band, const QString& name, const RectMm& r);

private:
    Kind m_kind;
    Band* m_band;
    QString m_name;
    QRect m_rect;
    bool m_enabled = true;
    QColor m_background;
};

class TextElement : public Element {
public:
    const FontSpec& font() const { return m_font; }
    void setFont(const FontSpec& f) { m_font = f; }
    void setFontSize(double points) { m_font.size = points; }
    void setBold(bool on) { m_font.bold = on; }
    Qt::Alignment alignment() const { return m_align; }
    void setAlignment(Qt::Alignment a) { m_align = a; }
    const QColor& color() const { return m_color; }
    void setColor(const QColor& c) { m_color = c; }
    // A text wider than its fixed width prints smaller, in half points down to
    // minPoints; still too wide, it is cut with "…" unless `cut` is false (a number
    // must never lose digits). 0: printed whole, past its box. A memo of fixed
    // height whose lines overflow it prints smaller the same way before it loses a line.
    void setFit(double minPoints, bool cut = true)
    {
        m_fitMin = minPoints;
        m_fitCut = cut;
    }
    double fitMin() const { return m_fitMin; }
    bool fitCut() const { return m_fitCut; }

protected:
    TextElement(Kind kind, Band* band, const QString& name, const RectMm& r);

private:
    FontSpec m_font;
    double m_fitMin = 0;
    bool m_fitCut = true;
    Qt::Alignment m_align = Qt::AlignLeft | Qt::AlignTop;
    QColor m_color = Qt::black;
};

// A fixed caption, set at design or run time.
class Label : public TextElement {
public:
    Label(Band* band, const QString& name, const QString& text, const RectMm& r);
    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }

private:
    QString m_text;
};

// A value shown through a display mask: numbers with hu::FormatFloat masks
// ("###,###,##0.00", "##0.# %"), dates and times with Qt's date formats
// ("yyyy. MM. dd."). Without a mask: the plain-text form (decimal comma, short date).
// A null value prints nothing; otherwise prefix + value + suffix.
class ValueText : public TextElement {
public:
    const QString& mask() const { return m_mask; }
    void setMask(const QString& mask) { m_mask = mask; }
    const QString& prefix() const { return m_prefix; }
    void setPrefix(const QString& s) { m_prefix = s; }
    const QString& suffix() const { return m_suffix; }
    void setSuffix(const QString& s) { m_suffix = s; }
    QString format(const QVariant& value) const;

protected:
    using TextElement::TextElement;

private:
    QString m_mask, m_prefix, m_suffix;
};

// A field of the current row, by name; of the report's dataset unless given its own
// (which the caller positions). An empty field name prints nothing.
class DataText : public ValueText {
public:
    DataText(Band* band, const QString& name, const QString& field, const RectMm& r);
    const QString& field() const { return m_field; }
    void setField(const QString& field) { m_field = field; }
    db::DataSet* dataSet() const { return m_ds; }
    void setDataSet(db::DataSet* ds) { m_ds = ds; }

private:
    friend class Engine;
    QString m_field;
    db::DataSet* m_ds = nullptr;
    // Resolved at print time.
    db::DataSet* m_resolvedDs = nullptr;
    int m_fieldIndex = -1;
};

// A computed value:
//   Value   - an expression of the current row (e.g. FixNetto - Netto)
//   Sum     - the sum of a field or expression over the detail rows printed in its scope
//   Count   - the number of detail rows printed in its scope
//   Counter - how many times its own band has printed in its scope (document number "1.", "2.")
// Scope of Sum and Count: in a group header/footer that group's rows, in a page header/footer
// the page's, in any other band the whole report (in the detail band: a running total).
// A Counter counts over the whole print. setResetGroup makes any of them restart with a group.
class ExprText : public ValueText {
public:
    enum class Function { Value, Sum, Count, Counter };
    using Expression = std::function<QVariant(const Row&)>;

    ExprText(Band* band, const QString& name, const RectMm& r);
    Function function() const { return m_function; }
    void setValue(Expression e);
    void setSum(const QString& field);
    void setSum(Expression e);
    void setCount();
    void setCounter();
    void setResetGroup(GroupBand* group) { m_resetGroup = group; }

    // The current value (a hook may read the sum so far); null for Value outside a print.
    QVariant value() const;

private:
    friend class Engine;
    Function m_function = Function::Value;
    Expression m_expression;
    QString m_sumField;
    GroupBand* m_resetGroup = nullptr;
    // Running state of one print.
    double m_sum = 0, m_carry = 0;  // compensated sum
    qint64 m_count = 0;
    int m_sumFieldIndex = -1;
    Row m_row;
};

class SysData : public ValueText {
public:
    enum class Kind { PageNumber, PageCount, Date, Time, DateTime, Title };
    SysData(Band* band, const QString& name, Kind kind, const RectMm& r);
    Kind dataKind() const { return m_kind; }
    void setDataKind(Kind k) { m_kind = k; }

private:
    Kind m_kind;
};

// Several lines; word-wrapped to the width unless switched off. Lines beyond the
// height are not printed, unless autoStretch grows the band to show them all.
class Memo : public TextElement {
public:
    Memo(Band* band, const QString& name, const RectMm& r);
    const QStringList& lines() const { return m_lines; }
    void setLines(const QStringList& lines) { m_lines = lines; }
    void setText(const QString& text);  // split at line breaks
    QString text() const { return m_lines.join(u'\n'); }
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on) { m_wordWrap = on; }
    bool autoStretch() const { return m_autoStretch; }
    void setAutoStretch(bool on) { m_autoStretch = on; }

private:
    QStringList m_lines;
    bool m_wordWrap = true;
    bool m_autoStretch = false;
};

class Image : public Element {
public:
    // Center: natural size (shrunk to fit, aspect kept), centred; Stretch: fills the area.
    enum class Mode { Center, Stretch };
    Image(Band* band, const QString& name, const RectMm& r, Mode mode);
    const QImage& image() const { return m_image; }
    void setImage(const QImage& image) { m_image = image; }
    // Throws ReportError when the file cannot be read as a picture.
    void loadFromFile(const QString& fileName);
    void clear() { m_image = QImage(); }
    Mode mode() const { return m_mode; }
    void setMode(Mode m) { m_mode = m; }

private:
    QImage m_image;
    Mode m_mode;
};

// A horizontal line along the middle of its area, a vertical one, or a frame
// (filled with the background colour when it has one).
class Shape : public Element {
public:
    enum class Form { HLine, VLine, Rect };
    Shape(Band* band, const QString& name, Form form, const RectMm& r);
    Form form() const { return m_form; }
    int penWidth() const { return m_penWidth; }
    void setPenWidth(int units) { m_penWidth = units; }
    Qt::PenStyle penStyle() const { return m_penStyle; }
    void setPenStyle(Qt::PenStyle s) { m_penStyle = s; }
    const QColor& color() const { return m_color; }
    void setColor(const QColor& c) { m_color = c; }
    // Vertical lines and frames reach down to the bottom of a band that has grown.
    bool stretchToBand() const { return m_stretch; }
    void setStretchToBand(bool on) { m_stretch = on; }

private:
    Form m_form;
    int m_penWidth = 2;
    Qt::PenStyle m_penStyle = Qt::SolidLine;
    QColor m_color = Qt::black;
    bool m_stretch = false;
};

class Band {
public:
    enum class Type { Title, PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter, Child };
    // Called before every print of the band, the dataset on the current row. It may change
    // texts and colours, set ctx.printBand = false, disable the band, and remove itself.
    using BeforePrint = std::function<void(Band& band, PrintContext& ctx)>;

    virtual ~Band();
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    Type type() const { return m_type; }
    // The type of the band a child chain hangs from (a child of the summary: Summary).
    Type ownerType() const;
    const QString& name() const { return m_name; }
    Report& report() const { return *m_report; }
    Band* parent() const { return m_parent; }   // children only
    Band* child() const { return m_child.get(); }
    // Attaches a child band at the end of this band's chain; it prints right after it.
    Band* addChild(const QString& name, double heightMm);

    int height() const { return m_height; }  // units
    void setHeightMm(double mm) { m_height = Units(mm); }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }  // a disabled band (and its children) prints nothing
    const QColor& background() const { return m_background; }
    void setBackground(const QColor& c) { m_background = c; }
    // Rules along the band's edges (Qt::TopEdge | Qt::BottomEdge ...).
    void setFrame(Qt::Edges edges, int penWidthUnits = 2) { m_frame = edges; m_framePen = penWidthUnits; }
    Qt::Edges frame() const { return m_frame; }

    const BeforePrint& beforePrint() const { return m_beforePrint; }
    void setBeforePrint(BeforePrint hook) { m_beforePrint = std::move(hook); }

    const std::vector<std::unique_ptr<Element>>& elements() const { return m_elements; }

    Label* addLabel(const QString& name, const QString& text, const RectMm& r);
    DataText* addDataText(const QString& name, const QString& field, const RectMm& r, const QString& mask = {});
    ExprText* addExpr(const QString& name, ExprText::Expression e, const RectMm& r, const QString& mask = {});
    ExprText* addSum(const QString& name, const QString& field, const RectMm& r, const QString& mask = {});
    ExprText* addCount(const QString& name, const RectMm& r);
    ExprText* addCounter(const QString& name, const RectMm& r);
    SysData* addSysData(const QString& name, SysData::Kind kind, const RectMm& r);
    Memo* addMemo(const QString& name, const RectMm& r);
    Image* addImage(const QString& name, const RectMm& r, Image::Mode mode = Image::Mode::Center);
    Shape* addHLine(const QString& name, const RectMm& r);
    Shape* addVLine(const QString& name, const RectMm& r);
    Shape* addRect(const QString& name, const RectMm& r);

protected:
    friend class Report;
    friend class GroupBand;
    Band(Report* report, Type type, const QString& name, double heightMm);

private:
    template <class T, class... A>
    T* add(A&&... args);

    Report* m_report;
    Type m_type;
    QString m_name;
    Band* m_parent = nullptr;
    std::unique_ptr<Band> m_child;
    int m_height;
    bool m_enabled = true;
    QColor m_background;
    Qt::Edges m_frame;
    int m_framePen = 2;
    BeforePrint m_beforePrint;
    std::vector<std::unique_ptr<Element>> m_elements;
};

// A group: its header prints before the first row and whenever the key changes
// (or an outer group's key changes); its footer after the group's last row.
class GroupBand : public Band {
public:
    // Fields separated by ';' ("BizSzam;Datum"), compared as values.
    void setKeyFields(const QString& fields);
    void setKey(ExprText::Expression key) { m_key = std::move(key); }
    const QStringList& keyFields() const { return m_keyFields; }
    Band* addFooter(const QString& name, double heightMm);
    Band* footer() const { return m_footer.get(); }
    // Printed again at the top of every page the group continues on, showing the
    // group's first row.
    void setReprintOnNewPage(bool on) { m_reprint = on; }
    bool reprintOnNewPage() const { return m_reprint; }

protected:
    friend class Report;
    friend class Engine;
    GroupBand(Report* report, const QString& name, const QString& keyFields, double heightMm);

private:
    QStringList m_keyFields;
    ExprText::Expression m_key;
    std::unique_ptr<Band> m_footer;
    bool m_reprint = false;
};

class Report {
public:
    enum class Orientation { Portrait, Landscape };

    explicit Report(const QString& name = QString());
    virtual ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const QString& name() const { return m_name; }

    // Page: A4, portrait unless landscape; margins in mm (10 mm by default).
    void setOrientation(Orientation o) { m_orientation = o; }
    Orientation orientation() const { return m_orientation; }
    void setMarginsMm(double all) { setMarginsMm(all, all, all, all); }
    void setMarginsMm(double left, double top, double right, double bottom);
    QRect contentRect() const;  // the page inside the margins, units
    int pageWidth() const;
    int pageHeight() const;

    // The print-job title; "Gabrolix nyomtatas" unless set.
    const QString& title() const { return m_title; }
    void setTitle(const QString& t) { m_title = t; }
    // The list's name, which the preview shows: the text of the label named by
    // setHeadingLabel as it stands when printed (a retitled list goes by its new heading).
    QString heading() const;
    void setHeadingLabel(const QString& labelName) { m_headingLabel = labelName; }

    // The page header on page 1 too (default on); the page footer on the last page too (default on).
    void setFirstPageHeader(bool on) { m_firstPageHeader = on; }
    bool firstPageHeader() const { return m_firstPageHeader; }
    void setLastPageFooter(bool on) { m_lastPageFooter = on; }
    bool lastPageFooter() const { return m_lastPageFooter; }
    // With an empty dataset: print the frame and summary anyway (default), or produce no pages.
    void setPrintIfEmpty(bool on) { m_printIfEmpty = on; }
    bool printIfEmpty() const { return m_printIfEmpty; }

    // The font new elements start with.
    void setDefaultFont(const FontSpec& f) { m_defaultFont = f; }
    const FontSpec& defaultFont() const { return m_defaultFont; }

    // The rows to print; none: the detail band prints once. The report opens a closed
    // dataset and puts it back on the row it was on.
    void setDataSet(db::DataSet* ds) { m_dataSet = ds; }
    // The rows, and the dataset of every data text of the detail and the group bands
    // (a report rebound to another screen's data by component name).
    void bindRows(db::DataSet* ds);
    db::DataSet* dataSet() const { return m_dataSet; }

    // The date and time the print shows; the moment of prepare() unless set.
    void setPrintDateTime(const QDateTime& dt) { m_printDateTime = dt; }

    // Bands (each kind once, groups in nesting order: outermost first).
    Band* addTitle(const QString& name, double heightMm);
    Band* addPageHeader(const QString& name, double heightMm);
    Band* addColumnHeader(const QString& name, double heightMm);
    GroupBand* addGroup(const QString& name, const QString& keyFields, double heightMm);
    Band* addDetail(const QString& name, double heightMm);
    Band* addSummary(const QString& name, double heightMm);
    Band* addPageFooter(const QString& name, double heightMm);

    Band* titleBand() const { return m_titleBand.get(); }
    Band* pageHeader() const { return m_pageHeader.get(); }
    Band* columnHeader() const { return m_columnHeader.get(); }
    Band* detail() const { return m_detail.get(); }
    Band* summary() const { return m_summary.get(); }
    Band* pageFooter() const { return m_pageFooter.get(); }
    const std::vector<std::unique_ptr<GroupBand>>& groups() const { return m_groups; }

    // Components by name (any case). find() gives nullptr; the others throw ReportError
    // when there is no such component or it is of another kind.
    Element* find(const QString& name) const;
    template <class T>
    T* element(const QString& name) const
    {
        T* e = dynamic_cast<T*>(find(name));
        if (!e)
            missing(name);
        return e;
    }
    Label* label(const QString& name) const { return element<Label>(name); }
    DataText* dataText(const QString& name) const { return element<DataText>(name); }
    ExprText* expr(const QString& name) const { return element<ExprText>(name); }
    Memo* memo(const QString& name) const { return element<Memo>(name); }
    Image* image(const QString& name) const { return element<Image>(name); }
    Band* band(const QString& name) const;  // throws ReportError
    Band* findBand(const QString& name) const;  // nullptr when there is none

    // Walks the dataset once and lays out the pages (text is measured: a QGuiApplication
    // must exist). May be called again: bands disabled by their hooks stay disabled,
    // removed hooks stay removed, texts keep what hooks last set. Bands never split across
    // pages; only a band grown by its memos beyond a whole page continues on the next.
    // Data texts of the summary and the last page footer show the last row.
    PageModel prepare();

private:
    friend class Band;
    friend class GroupBand;
    friend class Engine;
    void registerElement(Element* e);
    void registerBand(Band* b);
    [[noreturn]] void missing(const QString& name) const;
    Band* makeBand(std::unique_ptr<Band>& slot, Band::Type type, const QString& name, double heightMm);

    QString m_name;
    Orientation m_orientation = Orientation::Portrait;
    int m_marginLeft = 100, m_marginTop = 100, m_marginRight = 100, m_marginBottom = 100;
    QString m_title = QStringLiteral("Gabrolix nyomtatas");
    QString m_headingLabel;
    bool m_firstPageHeader = true;
    bool m_lastPageFooter = true;
    bool m_printIfEmpty = true;
    FontSpec m_defaultFont;
    db::DataSet* m_dataSet = nullptr;
    QDateTime m_printDateTime;

    std::unique_ptr<Band> m_titleBand, m_pageHeader, m_columnHeader, m_detail, m_summary, m_pageFooter;
    std::vector<std::unique_ptr<GroupBand>> m_groups;
    QHash<QString, Element*> m_elementIndex;  // by lower-case name
    QHash<QString, Band*> m_bandIndex;
};

// Gives a text of a band the room it has: its fixed width, or up to the nearest
// element to its right on its line (else the band's right edge), and the fit
// above down to minPoints. For texts filled at run time whose length is not known
// at design time (the institution's name in the page header).
void FitToRoom(TextElement& text, double minPoints);

}  // namespace gabrolix::report
