#pragma once
// The prints of the nutrient analyses: TqrpTapReszl (the materials with their
// nutrients, two lines a row, the summary rows bold) and TqrpTapCsop (the food groups
// against the norm, then the fourteen nutrient lines set by name).

#include "analysis/forms/LekReports.h"

namespace gabrolix::analysisforms {

// "Tápanyagszámítás részletes": qrlDatum, qrlEtkezes, qrlMozgnem, qrlNap, qrlLetszam.
class TqrpTapReszl : public LekReport {
public:
    TqrpTapReszl();
};

// "Tápanyagszámítás csoportos": qrlDatum, qrlNap, qrlEtkezes, qrlMozgnem, qrlLetszam,
// qrlKorcs; the group rows in the detail band; the nutrient labels qrlNev1..14,
// qrlOMenny, qrlMenny, qrlEMin, qrlEMax, qrlElt, qrlEltM filled through SetLabelCaption.
class TqrpTapCsop : public LekReport {
public:
    static constexpr int kNutrients = 14;
    // The label prefixes in the order of TmpTapCsop2.DB's fields.
    static const QStringList& LabelPrefixes();
    TqrpTapCsop();
    void SetLabelCaption(const QString& name, const QString& caption);
};

}  // namespace gabrolix::analysisforms
