/*
 * Fits the shared weekly-menu screen to the à la carte menu. The constructor gives the base the à
 * la carte source and code ordering. ListItems supplies the dish groups of the active store room.
 * FillCells writes each grid cell's texts into the report's labels.
 */
#include "alacarte/forms/CartEtlapHeti.h"

#include "alacarte/CartEtlapHeti.h"
#include "menu/forms/EtlapHetiReports.h"
#include "shell/core/WorkContext.h"

namespace gabrolix::alacarte {

TfrmCartEtlapHeti::TfrmCartEtlapHeti(shell::WorkContext& ctx, QWidget* parent)
    : TfrmEtlapHeti(ctx,
                    {.objectName = QStringLiteral("frmCartEtlapHeti"), .helpTopic = QStringLiteral("CartEtlapHeti.htm"),
                     .forras = menu::CartForras(), .rend = menu::SorRend::Kod},
                    parent)
{
    FormCreate();
}

QStringList TfrmCartEtlapHeti::ListItems()
{
    return CartCsoportLista(m_ctx.Db(), m_ctx.AktivRaktar);
}

void TfrmCartEtlapHeti::FillCells(menu::EtlapHetiReport& rep)
{
    // The cells carry the allergens' pictures; the paper names them.
    const std::vector<AllergenNev> allergens = AllergenNevek(m_ctx.Db(), m_ctx.AktivRaktar);
    // Rows run from 1 to kSorok and days from 0. The allergen names are read once, above, and used
    // for every cell.
    for (int r = 1; r <= menu::kSorok; ++r)
        for (int d = 0; d < rep.days(); ++d) {
            const CartCellaFeliratok f = CartHetiFeliratok(Racs().Cellak[size_t(r - 1)][size_t(d)], allergens);
            // A label is named QRLab, then the row, then the day, then a suffix. For example, row
            // 2, day 3 and suffix en give QRLab23en.
            const QString lab = QStringLiteral("QRLab%1%2").arg(r).arg(d);
            rep.SetLabelCaption(lab + u"en", f.en);
            rep.SetLabelCaption(lab + u"sz", f.sz);
            rep.SetLabelCaption(lab + u"fe", f.fe);
            rep.SetLabelCaption(lab + u"cu", f.cu);
            rep.SetLabelCaption(lab + u"zs", f.zs);
            rep.SetLabelCaption(lab + u"so", f.so);
            rep.SetLabelCaption(lab + u"all", f.all);
            rep.SetLabelCaption(lab + u"tar", f.tar);
        }
}

}  // namespace gabrolix::alacarte
