#pragma once
// Test bed of the analysis screens: the master-data bed with store room 1 active,
// the work years 2023 and 2024 (active), three meals with norms and the rows of
// AnalysisData.h; helpers that click the meal list, print and export.

#include "AnalysisData.h"
#include "MasterFixture.h"

#include "ScreenChecks.h"
#include "analysis/forms/LekFrame.h"
#include "base/CodePage.h"
#include "db/Database.h"
#include "report/PageModel.h"
#include "widgets/FormConventions.h"
#include "widgets/Modal.h"
#include "widgets/ReportPreview.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

class LekTest : public MasterTest {
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        database().setDefaultStoreRoom(1);
        ctx().MunkaEv = QStringLiteral("2024");
        for (auto [year, active] : {std::pair{"2023", false}, std::pair{"2024", true}})
            exec("INSERT INTO \"Raktar_1\\Munkaev.DB\" (MunkaEv, AktivEv) VALUES (:y, :a)", {{":y", year}, {":a", active}});
        data = std::make_unique<analysistest::Data>(analysistest::Data{database()});
        data->meal("01", "Reggeli", 100);
        data->meal("02", QString::fromUtf8("Ebéd"), 300);
        data->meal("03", "Vacsora", 200);
        gabrolix::widgets::SetHelpHandler([this](QWidget*, const QString& topic) { helpTopics << topic; });
        gabrolix::widgets::SetErrorHandler([this](QWidget*, const QString& m) { errors << m; });
    }
    void TearDown() override
    {
        gabrolix::widgets::SetHelpHandler({});
        gabrolix::widgets::SetErrorHandler({});
        gabrolix::widgets::SetFileHook({});
        MasterTest::TearDown();
    }

    // March 2024, worked out by hand. Headcounts: Monday the 4th 01 Reggeli 10 and
    // 02 Ebéd 20 issued, 03 Vacsora 5 not issued; Saturday the 9th 01 4 and 02 6: a budget
    // of 7000 and 2200, 9200 in all. Issued lines: the 4th Liszt 1.5 kg 300 and Tej 2 l 400
    // for 01, Liszt 3 kg 600 and Cukor 1 kg 250.5 for 02; the 9th Tej 0.8 l 160 for 01 and
    // Liszt 1.2 kg 240 for 02: 1950.5 in all. The ledger's ration rows carry the same values
    // (1550.5 on the 4th, 400 on the 9th); a receipt of 5000 on the 4th is no usage.
    void seedMarch()
    {
        const QDate d4(2024, 3, 4), d9(2024, 3, 9);
        data->material("101", "0001", "Liszt");
        data->material("101", "0002", "Cukor");
        data->material("102", "0001", "Tej", "l");
        data->letszam(d4, "01", 10);
        data->letszam(d4, "02", 20);
        data->letszam(d4, "03", 5, false);
        data->letszam(d9, "01", 4);
        data->letszam(d9, "02", 6);
        const QString reggeli = "Reggeli", ebed = QString::fromUtf8("Ebéd");
        data->kiszabat(d4, "01", reggeli, "101", "0001", 1.5, 300, 1000);
        data->kiszabat(d4, "01", reggeli, "102", "0001", 2, 400, 1000);
        data->kiszabat(d4, "02", ebed, "101", "0001", 3, 600, 6000);
        data->kiszabat(d4, "02", ebed, "101", "0002", 1, 250.5, 6000);
        data->kiszabat(d9, "01", reggeli, "102", "0001", 0.8, 160, 400);
        data->kiszabat(d9, "02", ebed, "101", "0001", 1.2, 240, 1800);
        data->raktar(d4, "07", 700);
        data->raktar(d4, "07", 850.5);
        data->raktar(d9, "07", 400);
        data->raktar(d4, "01", 5000, false, "BE");
    }

    // The nutrients of the March materials (per 1 kg or 1 l), their food groups and two
    // age groups with invented norms.
    void seedNutrients()
    {
        // Per unit of 1 kg or 1 l (MenySzorzo 10 x 100 g).
        exec("UPDATE \"Raktar_1\\Anyag.DB\" SET MenySzorzo = 10, Csoport = '10', Energia = 1000, Feherje = 100 "
             "WHERE NyilvSzam = '0001' AND FokonyviSzam = '101'");
        exec("UPDATE \"Raktar_1\\Anyag.DB\" SET MenySzorzo = 10, Csoport = '99', Energia = 1700, Cukor = 1000, "
             "Hcukor = 1 WHERE NyilvSzam = '0002'");
        exec("UPDATE \"Raktar_1\\Anyag.DB\" SET MenySzorzo = 10, Csoport = '05', Energia = 250, "
             "Koleszterin = 0.0125 WHERE FokonyviSzam = '102'");
        for (auto [k, n] : {std::pair{"05", "Tej"}, {"10", "Gabona"}, {"99", "Egyéb"}})
            exec("INSERT INTO \"Raktar_1\\Anyagcsoport.DB\" (Kod, Megnevezes) VALUES (:k, :n)",
                 {{":k", k}, {":n", QString::fromUtf8(n)}});
        // Invented norms.
        exec("INSERT INTO \"Raktar_1\\TapRendelet.DB\" (Megnevezes, E10, M99, EEnergia) VALUES "
             "('Próba korcsoport', 1000, 10, 500)");
        exec("INSERT INTO \"Raktar_1\\TapRendelet.DB\" (Megnevezes) VALUES ('Másik korcsoport')");
        }

    // A click on the list item of row `row`: its selection toggles, the screen hears the click.
    static void clickMeal(QListWidget* list, int row)
    {
        QWidget* top = list->window();
        if (!top->isVisible())
            top->show();
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    static QStringList selectedMeals(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected())
                out << list->item(i)->text().left(2);
        return out;
    }

    // Presses `button` and returns the pages the preview got (none: no preview).
    std::unique_ptr<gabrolix::report::PageModel> print(QPushButton* button)
    {
        std::unique_ptr<gabrolix::report::PageModel> pages;
        dialogs.push_back([&](QDialog* d) {
            if (auto* preview = dynamic_cast<gabrolix::widgets::PreviewWindow*>(d))
                pages = std::make_unique<gabrolix::report::PageModel>(preview->model());
            return int(QDialog::Accepted);
        });
        button->click();
        dialogs.clear();
        return pages;
    }
    // The texts of a page's items made by the component `name` (in any case).
    static QStringList textsOf(const gabrolix::report::PageModel& pages, const QString& name, int page = 0)
    {
        QStringList out;
        for (const auto& item : pages.pages[size_t(page)].items)
            if (item.kind == gabrolix::report::PageItem::Kind::Text && item.source.compare(name, Qt::CaseInsensitive) == 0)
                out << item.text;
        return out;
    }
    // Presses `button` ("&Export") and returns the file's lines; the proposed name in *proposed.
    QStringList exportCsv(QPushButton* button, QString* proposed = nullptr)
    {
        const QString file = tmp.filePath(QStringLiteral("export.csv"));
        QFile::remove(file);
        gabrolix::widgets::SetFileHook([&](const gabrolix::widgets::FileRequest& r) {
            if (proposed)
                *proposed = r.fileName;
            return file;
        });
        button->click();
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return gabrolix::FromCp1250(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // The rows of a grid as its cells show them, "|" between them.
    static QStringList gridRows(gabrolix::widgets::DataSetModel* m)
    {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->displayText(r, c);
            out << cells.join(u'|');
        }
        return out;
    }
    // Each screen fits the smallest screen (the task bar aside) and has its help page.
    static void expectFitAndHelp(const std::vector<std::unique_ptr<gabrolix::analysisforms::TfrmLek>>& forms)
    {
        for (const auto& f : forms) {
            f->show();
            EXPECT_LE(f->width(), 1024) << f->objectName().toStdString();
            EXPECT_LE(f->height(), 740) << f->objectName().toStdString();
            EXPECT_LE(f->minimumSizeHint().width(), 1024) << f->objectName().toStdString();
            EXPECT_LE(f->minimumSizeHint().height(), 740) << f->objectName().toStdString();
            EXPECT_TRUE(QFile::exists(QStringLiteral(GABROLIX_RESOURCES "/HtmlHelp/") + f->def().helpTopic))
                << f->def().helpTopic.toStdString();
        }
    }

    std::unique_ptr<analysistest::Data> data;
    QStringList helpTopics, errors;
};
