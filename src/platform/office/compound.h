// The compound file, the container of old-format Office documents (an .xls holds its
// workbook in it as the stream "Workbook", or "Book" for Excel 5.0/95): one strict walk
// from the header to the bytes of a named stream.
//
// Contract of compoundStream:
//  - The header is of one of the format's two forms: version 3 with 512-byte sectors or
//    version 4 with 4,096-byte sectors, small streams of 64-byte sectors below 4,096
//    bytes. The allocation table is read from the sectors the header lists (up to 109)
//    and from the chained list of further table sectors after them.
//  - Chains are followed strictly: a chain that leaves the table or the file, or runs in
//    a circle, and a stream that claims more bytes than the file has or its chain holds,
//    refuse the file. Nothing is allocated by a count read from the file: every piece
//    built is bounded by the file's own size.
//  - Only the root storage's own streams are named: its children, found through the
//    directory's tree (each entry's left and right siblings) from the root's child, in
//    whatever order they stand in the directory; streams inside storages below the root
//    (an object embedded in the document) are not. Names match with case ignored; the
//    first name of `names` found wins. A tree that links outside the directory or back
//    to an entry seen before refuses the file. A stream below 4,096 bytes is taken from
//    the root's small stream.
//  - The result is the stream's bytes, cut to its stated size; on refusal no value and
//    *why (when given) says in Turkish what is wrong. A stream whose sectors stand in
//    order in the file is given as a view of `file`'s bytes: `file` must outlive it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace kuta::office {

std::optional<QByteArray> compoundStream(const QByteArray& file, const QStringList& names, QString* why);

} // namespace kuta::office
