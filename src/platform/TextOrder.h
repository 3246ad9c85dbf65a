#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <numeric>
#include <vector>

namespace kw {

// The lists' text order: without regard to case, numbers compared as text ("96" after
// "320"). Sorting compares case-folded keys made once per text; folding inside every
// comparison made sorting a folder of 10 000 names the largest cost of a list fill.
inline QString TextOrderKey(const QString& text) {
    // Most names are ASCII, where folding is lowering; the general folding is far slower.
    QString key = text;
    for (QChar& c : key) {
        const char16_t u = c.unicode();
        if (u >= 0x80) return text.toCaseFolded();
        if (u >= 'A' && u <= 'Z') c = QChar(u + ('a' - 'A'));
    }
    return key;
}

inline bool TextOrderLess(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// The positions of `items` in ascending text order of textOf(item), equal texts keeping
// their order.
template <typename T, typename TextOf>
std::vector<qsizetype> TextOrderPermutation(const QList<T>& items, TextOf textOf) {
    std::vector<QString> keys;
    keys.reserve(static_cast<size_t>(items.size()));
    for (const T& item : items) keys.push_back(TextOrderKey(textOf(item)));
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys[a] < keys[b]; });
    return order;
}

inline void SortInTextOrder(QStringList& texts) {
    const auto order =
        TextOrderPermutation(texts, [](const QString& t) -> const QString& { return t; });
    QStringList sorted;
    sorted.reserve(texts.size());
    for (qsizetype i : order) sorted.append(std::move(texts[i]));
    texts = std::move(sorted);
}

}  // namespace kw
