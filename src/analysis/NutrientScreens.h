#pragma once
// The one-day nutrient screens of the analyses that the ration form opens for the day
// being prepared. The analysis screens set them; while unset the ration form's buttons
// stay disabled, so the ration knows nothing of the screens themselves. Held here,
// beneath both, so that neither includes upwards.

#include <QDate>
#include <functional>

class QWidget;

namespace gabrolix::shell {
class WorkContext;
}

namespace gabrolix::analysis {

struct NutrientScreens {
    using Open = std::function<void(QWidget* owner, shell::WorkContext& ctx, const QDate& datum)>;
    static inline Open reszletes;  // the materials with their nutrients
    static inline Open csoportos;  // the food groups against an age group's norms
};

}  // namespace gabrolix::analysis
