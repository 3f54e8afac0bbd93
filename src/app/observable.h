#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The OBSERVABLE field macros the store declares its state with: getter, change signal and a setter
// that signals only on a real change, exposed to QML.
#include <QImage>
#include <QList>
#include <type_traits>

// Field declarations for observable objects: a getter, a change signal per field and a private
// setter that signals only on a real change. OBSERVABLE also exposes the field to QML.
#define TESSIVO_FIELD_BODY(Type, name, Setter)                        \
public:                                                               \
    const Type& name() const { return m_##name; }                     \
    Q_SIGNAL void name##Changed();                                    \
                                                                      \
private:                                                              \
    bool Setter(const Type& value) {                                  \
        if (tessivo::sameValue(m_##name, value)) return false;        \
        m_##name = value;                                             \
        emit name##Changed();                                         \
        return true;                                                  \
    }                                                                 \
    Type m_##name

#define OBSERVABLE(Type, name, Setter)                        \
    Q_PROPERTY(Type name READ name NOTIFY name##Changed)      \
    TESSIVO_FIELD_BODY(Type, name, Setter)

// Observable from C++ only (types QML cannot read directly).
#define OBSERVABLE_CPP(Type, name, Setter) TESSIVO_FIELD_BODY(Type, name, Setter)

// A field kept as a part of a larger value the object holds (`whole.part`, e.g. the store's
// document): the same getter, change signal and private setter as a field of its own; a real
// change also emits `wholeSignal`.
#define TESSIVO_PART_BODY(Type, name, Setter, whole, part, wholeSignal) \
public:                                                                  \
    const Type& name() const { return whole.part; }                      \
    Q_SIGNAL void name##Changed();                                       \
                                                                         \
private:                                                                 \
    bool Setter(const Type& value) {                                     \
        if (tessivo::sameValue(whole.part, value)) return false;         \
        whole.part = value;                                              \
        emit name##Changed();                                            \
        emit wholeSignal();                                              \
        return true;                                                     \
    }                                                                    \
    static_assert(true)

#define OBSERVABLE_PART(Type, name, Setter, whole, part, wholeSignal) \
    Q_PROPERTY(Type name READ name NOTIFY name##Changed)              \
    TESSIVO_PART_BODY(Type, name, Setter, whole, part, wholeSignal)
#define OBSERVABLE_PART_CPP(Type, name, Setter, whole, part, wholeSignal) \
    TESSIVO_PART_BODY(Type, name, Setter, whole, part, wholeSignal)

namespace tessivo {

// Images are equal when they share pixel data (comparing pixels would be slow and wrong for
// identity-keyed caches).
inline bool sameValue(const QImage& a, const QImage& b) { return a.cacheKey() == b.cacheKey() && a.isNull() == b.isNull(); }
inline bool sameValue(const QList<QImage>& a, const QList<QImage>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameValue(a[i], b[i])) return false;
    return true;
}
template <typename T> bool sameValue(const T& a, const T& b) { return a == b; }

}  // namespace tessivo
