/*
 * Linear searches by operator== or a predicate, and small edits built on them. RemoveBySwap and
 * RemoveBySwapIf find an index and leave the removal to RemoveBySwapAt, so no elements are shifted
 * but the order changes. The helpers that take a pointer treat a null list like an empty one.
 */
#pragma once
// List helpers for any std::vector. "Absent" lists are null pointers.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace Quillmoor::IListExtensions {

template <class T>
void AddUnique(std::vector<T>& list, const T& item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
// Every element back to its default; the count stays.
template <class T>
void Clear(std::vector<T>& list) {
    std::fill(list.begin(), list.end(), T{});
}
template <class T>
bool Contains(const std::vector<T>& list, const T& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}
// The first element that satisfies `condition`, or the default.
template <class T, class P>
T Find(const std::vector<T>& list, P&& condition) {
    // A default result can also be a stored element that equals the default, so it does not prove
    // that nothing matched.
    auto it = std::find_if(list.begin(), list.end(), std::forward<P>(condition));
    return it == list.end() ? T{} : *it;
}
template <class T>
int IndexOf(const std::vector<T>& list, const T& item) {
    auto it = std::find(list.begin(), list.end(), item);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}
template <class T>
T LastOrDefault(const std::vector<T>* list) {
    return list && !list->empty() ? list->back() : T{};
}
template <class T>
T PopLast(std::vector<T>* list) {
    if (!list || list->empty()) return T{};
    // The value is moved out before pop_back destroys its slot.
    T last = std::move(list->back());
    list->pop_back();
    return last;
}
// Removal that does not keep the order: the last element takes the place.
template <class T>
bool RemoveBySwapAt(std::vector<T>& list, size_t index) {
    if (index >= list.size()) return false;
    // Removing index 1 from [a, b, c, d] leaves [a, d, c]; a forward loop must look at index 1
    // again. The last element is not moved onto itself.
    if (index != list.size() - 1) list[index] = std::move(list.back());
    list.pop_back();
    return true;
}
template <class T>
bool RemoveBySwap(std::vector<T>& list, const T& item) {
    // The item is not read after this search, so it may refer to an element of the list itself.
    int i = IndexOf(list, item);
    return i >= 0 && RemoveBySwapAt(list, static_cast<size_t>(i));
}
template <class T, class P>
requires std::is_invocable_r_v<bool, P&, const T&>
bool RemoveBySwapIf(std::vector<T>& list, P&& predicate) {
    // Only the first match is removed.
    auto it = std::find_if(list.begin(), list.end(), predicate);
    return it != list.end() && RemoveBySwapAt(list, static_cast<size_t>(it - list.begin()));
}
template <class T>
bool Replace(std::vector<T>& list, const T& item, const T& replacement) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    *it = replacement;
    return true;
}
template <class T>
int SafeCount(const std::vector<T>* list) {
    return list ? static_cast<int>(list->size()) : 0;
}
template <class T>
void Swap(std::vector<T>& list, size_t indexA, size_t indexB) {
    // Neither index is checked: both must be below the list's size.
    std::swap(list[indexA], list[indexB]);
}

}  // namespace Quillmoor::IListExtensions
