#pragma once
// Trelvox: writes the engine-configuration values listed in Trelvox.txt.
// Odd lines are "<path>;<entry name>", even lines the new values.

#include "db/EngineConfig.h"

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace gabrolix::dbconfig {

inline constexpr int kMaxPathLength = 255;   // the engine's path buffer without its zero
inline constexpr int kMaxValueLength = 127;  // the value field of an entry record

// Sets the first entry under the key's path whose name matches exactly.
// Throws db::DbError with the tool's texts when the key has no ";" or no entry matches.
void SetBdeConfig(db::EngineConfig& config, const QString& key, const QString& value);

// The (key, value) pairs of the file's text: lines end with CR LF or LF, nothing is
// trimmed or skipped, an odd last line pairs with an empty value.
std::vector<std::pair<QString, QString>> ReadPairs(const QByteArray& text);

// The main flow over "Trelvox.txt" in dir: each pair is set and saved before the next,
// so pairs before a failing one stay written. Returns the exit status; the first error's
// message goes to *error.
int Run(const QString& dir, db::EngineConfig& config, QString* error);

}  // namespace gabrolix::dbconfig
