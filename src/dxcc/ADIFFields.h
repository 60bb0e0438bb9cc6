#pragma once

#include "ADIFValue.h"

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QStringView>

#include <array>
#include <initializer_list>
#include <optional>

namespace quorvel {

// The names of the few fields a reader of a long log keeps. Every other field is stepped over
// while the document is walked: the names, places and comments of a logbook are never decoded.
// Names are compared without regard to case, as the reader compares every name.
class ADIFFieldFilter final {
public:
    static constexpr int kMaxNames = 8;

    // Upper-case ASCII names, at most kMaxNames; an index in this list names the field later.
    ADIFFieldFilter(std::initializer_list<QLatin1StringView> upperNames);

    int size() const { return m_count; }
    // The index of a field name as written in a document (ascii: its bytes are all ASCII), or -1.
    int indexOf(QByteArrayView name, bool ascii) const;

private:
    static quint32 key(QByteArrayView name)
    {
        if (name.isEmpty() || name.size() > 0xFF)
            return 0;
        const auto upper = [](char c) { return quint32(quint8(c >= 'a' && c <= 'z' ? c - 32 : c)); };
        return quint32(name.size()) | upper(name.front()) << 8 | upper(name.back()) << 16;
    }

    std::array<QLatin1StringView, kMaxNames> m_names{};
    // Length, first and last letter of each name: most other names differ there already.
    std::array<quint32, kMaxNames> m_keys{};
    int m_count = 0;
};

// One record as read through a filter: its kept fields by their index in the filter, the latest
// of several with one name. Refers to the document and lives only during the reader's call.
class ADIFFields final {
public:
    explicit ADIFFields(QByteArrayView document) : m_document(document) { clear(); }

    bool contains(int index) const { return m_fields[std::size_t(index)].begin >= 0; }
    // The value as ADIFRecord::value gives it, written into buffer.
    std::optional<QStringView> value(int index, ADIFValueBuffer &buffer) const;
    // Whether the field is there and its value is expected, without building the value.
    bool hasValue(int index, QStringView expected) const;

    void set(int index, qsizetype valueBegin, qsizetype valueLength)
    {
        m_fields[std::size_t(index)] = {valueBegin, valueLength};
    }
    void clear() { m_fields.fill({-1, 0}); }

private:
    struct Span {
        qsizetype begin;
        qsizetype length;
    };
    QByteArrayView raw(int index) const
    {
        const Span &span = m_fields[std::size_t(index)];
        return m_document.sliced(span.begin, span.length);
    }

    QByteArrayView m_document;
    std::array<Span, ADIFFieldFilter::kMaxNames> m_fields;
};

} // namespace quorvel
