#pragma once
// The small rules of the code tables apart from their screens: the factory movement
// types, the average of a loss code's months, the allergen pictures.

#include <QString>
#include <array>

namespace gabrolix::master {

// A factory type: not greater than "08" in a plain character comparison.
bool IsFactoryMozgnem(const QString& kod);

// The average of the months that have a rate (a 0 month has none), rounded to a
// whole number with halves to even; 0 when no month has a rate.
double VesztesegAtlag(const std::array<double, 12>& months);

constexpr int kPictureNameLength = 16;  // the width of Allergen.DB Jeloles

// <programPath>/Pictures.
QString PicturesDir(const QString& programPath);

// The outcome of choosing a picture file: the name to keep (empty when refused) and
// the refusal's message.
struct PictureChoice {
    QString name;
    QString error;
};
// Only the file name counts, and it must name a file of the Pictures folder that
// fits the 16-character field.
PictureChoice CheckPictureName(const QString& picturesDir, const QString& chosenFile);

}  // namespace gabrolix::master
