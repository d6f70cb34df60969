#pragma once
// The saved report file (*.QRP): the prepared pages of a print, kept to be
// previewed and printed later. Our own versioned binary format:
//   8 bytes magic "GBXQRP\r\n", quint32 version, quint64 payload length,
//   32 bytes SHA-256 of the payload, then the payload (QDataStream, Qt 6.0 format):
//   the page model with its images embedded as PNG.
// A file that is not one, is damaged or comes from a newer version is refused
// with a ReportError; nothing is ever half-read. A file whose checksum holds is
// still checked: the paper at most A0, every item on its page, the pictures of
// a sane size, so that no file can make the preview overflow or exhaust memory.

#include "report/PageModel.h"

#include <QByteArray>

namespace gabrolix::report {

inline constexpr const char* kReportFileFilter = "Mentett nyomtatás (*.QRP)|*.QRP";
inline constexpr const char* kReportFileSuffix = "QRP";

QByteArray EncodeReportFile(const PageModel& model);
// `fileName` only names the file in the messages.
PageModel DecodeReportFile(const QByteArray& bytes, const QString& fileName = QString());

// Throws ReportError when the file cannot be written or read.
void SaveReportFile(const PageModel& model, const QString& fileName);
PageModel LoadReportFile(const QString& fileName);

}  // namespace gabrolix::report
