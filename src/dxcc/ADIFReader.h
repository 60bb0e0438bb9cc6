#pragma once

#include "ADIFFields.h"
#include "ADIFRecord.h"
#include "radio/ParseError.h"

#include <QByteArrayView>
#include <QStringView>

#include <functional>

namespace quorvel {

// ADIF as read here: a tag is "<" NAME[:LENGTH[:TYPE]] ">", names in any case, the type and
// anything after it ignored. A field is a tag with a length followed by exactly that many BYTES
// of UTF-8 value. <EOH> drops every field read so far (the header); <EOR> ends a record (also an
// empty one). Bytes outside tags and values are skipped. Invalid UTF-8 in a tag or value, or a
// length that cuts a character, becomes U+FFFD.
//
// Every record is handed to receive in document order, as soon as its EOR is read. The first
// malformation ends the document with ParseError::Short, after the records before it were
// delivered: an unterminated tag; a tag other than EOH/EOR without a length, with an empty or
// non-numeric one (digits after an optional sign); a negative length; a length past the end.
// Fields after the last EOR are dropped silently. The result is the number of records delivered.
using ADIFReceive = std::function<void(const ADIFRecord &)>;
Parsed<qsizetype> readADIFRecords(QByteArrayView utf8, const ADIFReceive &receive);
Parsed<qsizetype> readADIFRecords(QStringView text, const ADIFReceive &receive);

// The same walk that keeps only the fields of filter: for reading a whole log, where the fields
// nobody asks for are most of the bytes. Records, errors and values are those of the full reader.
using ADIFFieldsReceive = std::function<void(const ADIFFields &)>;
Parsed<qsizetype> readADIFRecords(QByteArrayView utf8, const ADIFFieldFilter &filter, const ADIFFieldsReceive &receive);

} // namespace quorvel
