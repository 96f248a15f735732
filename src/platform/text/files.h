// Whole-file reading and safe rewriting.
#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace kuta::text {

// The file's bytes; no value (and *error set to a Turkish message) when it cannot be read.
std::optional<QByteArray> readFile(const QString& path, QString* error = nullptr);

// Writes `bytes` to a temporary file in the target's folder, flushes and syncs it, and
// renames it over the target, so the target holds either its old or its new content,
// never a part. A new file gets the usual permissions, an existing one keeps its own.
// A target the process may not write to (read-only file) is refused like a failed write.
// On failure the old file is untouched, the temporary file removed, *error set to a
// Turkish message, and false returned.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace kuta::text
