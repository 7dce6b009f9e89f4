#pragma once
// The eighteen mutators of the library, one accessor each, for the registry. Each returns the
// one instance of its mutator, made on first use. Text and Unicode mutators live in text.cpp
// and unicode.cpp, identifier mutators in identifiers.cpp, name mutators in names.cpp.

#include "domain/mutator/mutator.h"

namespace rvane::mutators {

// text.cpp
const mutator::Mutator& StringInNumeric();   // L2.type.string_in_numeric
const mutator::Mutator& StringEmpty();       // L2.string.empty
const mutator::Mutator& ExceedsMaxLength();  // L2.string.exceeds_maxlength

// identifiers.cpp
const mutator::Mutator& ChecksumOffByOne();          // L3.checksum.off_by_one
const mutator::Mutator& ChecksumTransposedDigits();  // L3.checksum.transposed_digits
const mutator::Mutator& RangeUnassigned();           // L3.range.unassigned
const mutator::Mutator& NationalIDVsBirthdate();     // L4.coherence.national_id_vs_birthdate
const mutator::Mutator& NationalIDVsGender();        // L4.coherence.national_id_vs_gender

// unicode.cpp
const mutator::Mutator& EmojiBasic();        // UNI.emoji.basic
const mutator::Mutator& EmojiZWJSequence();  // UNI.emoji.zwj_sequence
const mutator::Mutator& ZeroWidthSpace();    // UNI.zero_width.space
const mutator::Mutator& NFCVsNFD();          // UNI.normalization.nfc_vs_nfd
const mutator::Mutator& NonIdempotent();     // UNI.normalization.non_idempotent
const mutator::Mutator& TurkishDotlessI();   // UNI.case.turkish_dotless_i

// names.cpp
const mutator::Mutator& NameApostrophe();   // REV.name.apostrophe
const mutator::Mutator& NameDiacritics();   // REV.name.diacritics
const mutator::Mutator& NameNullSurname();  // REV.name.null_surname
const mutator::Mutator& NameCJK();          // REV.name.cjk

}  // namespace rvane::mutators
