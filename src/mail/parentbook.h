// frmVeli, the parents' address book: a member of the record-editor family over the
// table Veli of veli.mdb, one row per student number with the parent's name and
// e-mail address. A student number already stored is refused on save, so that the
// mailing never meets two rows of one student.
#pragma once

#include "topics/recordeditor.h"

namespace kuta::mail {

const topics::EditorMember& parentBookMember();

} // namespace kuta::mail
