#pragma once
// A table of values ordered by integer id, held in one sorted array: the
// large tables of a model are filled in one pass and then only looked up and
// walked in id order, which an array does without a node per entry.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace skarnet {

// The storage of a table: entries made without a value are left unwritten
// when they are plain data (copied and dropped as bytes), so that a table
// sized for entries written in place afterwards is not written twice.
template <typename V>
struct IdTableAllocator : std::allocator<V> {
  template <typename U>
  struct rebind {
    using other = IdTableAllocator<U>;
  };
  IdTableAllocator() = default;
  template <typename U>
  IdTableAllocator(const IdTableAllocator<U>&) noexcept {}

  template <typename U>
  void construct(U* p) {
    if constexpr (!(std::is_trivially_copy_constructible_v<U> && std::is_trivially_destructible_v<U>))
      ::new (static_cast<void*>(p)) U();
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

template <typename T>
class IdTable {
 public:
  using value_type = std::pair<int, T>;
  using iterator = typename std::vector<value_type, IdTableAllocator<value_type>>::iterator;
  using const_iterator = typename std::vector<value_type, IdTableAllocator<value_type>>::const_iterator;

  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  void clear() { items_.clear(); }
  void reserve(std::size_t n) { items_.reserve(n); }

  iterator find(int id) {
    auto it = lowerBound(id);
    return it != items_.end() && it->first == id ? it : items_.end();
  }
  const_iterator find(int id) const {
    auto it = std::lower_bound(items_.begin(), items_.end(), id, less);
    return it != items_.end() && it->first == id ? it : items_.end();
  }
  std::size_t count(int id) const { return find(id) != end() ? 1 : 0; }
  const T& at(int id) const {
    auto it = find(id);
    if (it == end()) throw std::out_of_range("IdTable::at");
    return it->second;
  }
  // The value of the id, inserted in its place when absent.
  T& operator[](int id) {
    auto it = lowerBound(id);
    if (it == items_.end() || it->first != id) it = items_.insert(it, value_type(id, T()));
    return it->second;
  }
  // Bulk filling: values appended in any order, then put in order once;
  // of equal ids the one appended last stays.
  void append(int id, T value) { items_.emplace_back(id, std::move(value)); }
  void finish() {
    auto byId = [](const value_type& a, const value_type& b) { return a.first < b.first; };
    if (!std::is_sorted(items_.begin(), items_.end(), byId))
      std::stable_sort(items_.begin(), items_.end(), byId);
    // Keep the last of each run of equal ids.
    auto out = items_.begin();
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      auto next = it + 1;
      if (next != items_.end() && next->first == it->first) continue;
      if (out != it) *out = std::move(*it);
      ++out;
    }
    items_.erase(out, items_.end());
  }
  // Filling in place: the table sized for n entries, left unwritten (plain
  // entries only), each then written once through slots() in id order,
  // possibly by several threads at a time, each on entries of its own; then
  // cut to those written (truncate).
  void resizeForWriting(std::size_t n) {
    static_assert(std::is_trivially_copy_constructible_v<value_type> && std::is_trivially_destructible_v<value_type>,
                  "entries written in place are plain data");
    items_.resize(n);
  }
  value_type* slots() { return items_.data(); }
  void truncate(std::size_t n) {
    if (n < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(n), items_.end());
  }
  // Keeps the entries whose id `keep` accepts; it is asked in id order.
  template <typename Keep>
  void retain(Keep keep) {
    auto out = items_.begin();
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (!keep(it->first)) continue;
      if (out != it) *out = std::move(*it);
      ++out;
    }
    items_.erase(out, items_.end());
  }

 private:
  static bool less(const value_type& a, int id) { return a.first < id; }
  iterator lowerBound(int id) { return std::lower_bound(items_.begin(), items_.end(), id, less); }
  std::vector<value_type, IdTableAllocator<value_type>> items_;
};

}  // namespace skarnet
