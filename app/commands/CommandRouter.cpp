/*
 * Maps command ids to handlers, either one id per route or an inclusive range of ids, and message
 * numbers to message handlers. Dispatch first asks IsEnabled, where a missing update rule counts
 * as enabled and an unrouted id as disabled. It then prefers a single-id route over any range that
 * holds the id.
 */
#include "CommandRouter.h"

void CCommandRouter::On(int id, Handler handler, UpdateRule enabled) {
  routes_[id] = Route{std::move(handler), std::move(enabled)};
}

void CCommandRouter::OnRange(int first, int last, RangeHandler handler, UpdateRule enabled) {
  if (last < first) return;
  // Ranges are keyed by their first id, so a second range with the same first id replaces the
  // earlier one, and overlaps are not checked.
  ranges_[first] = RangeRoute{last, std::move(handler), std::move(enabled)};
}

void CCommandRouter::Remove(int id) { routes_.erase(id); }

const CCommandRouter::RangeRoute* CCommandRouter::FindRange(int id) const {
  // Only the last range starting at or below id can hold it. For example, with ranges 10-19 and
  // 30-39, id 25 steps back to 10-19, which ends before 25, so the result is null.
  auto it = ranges_.upper_bound(id);
  if (it == ranges_.begin()) return nullptr;
  --it;
  return id <= it->second.last ? &it->second : nullptr;
}

bool CCommandRouter::IsRouted(int id) const { return routes_.count(id) != 0 || FindRange(id) != nullptr; }

bool CCommandRouter::IsEnabled(int id) const {
  if (auto it = routes_.find(id); it != routes_.end()) return !it->second.enabled || it->second.enabled();
  if (const RangeRoute* range = FindRange(id)) return !range->enabled || range->enabled();
  return false;
}

bool CCommandRouter::Dispatch(int id) {
  if (!IsEnabled(id)) return false;
  // Copies: the handler may replace its own route while it runs.
  if (auto it = routes_.find(id); it != routes_.end()) {
    Handler handler = it->second.handler;
    if (handler) handler();
    return true;
  }
  // IsEnabled returned true without a single-id route, so a range holds id and FindRange cannot be
  // null here.
  RangeHandler handler = FindRange(id)->handler;
  if (handler) handler(id);
  return true;
}

void CCommandRouter::OnMessage(uint32_t message, MessageHandler handler) { messages_[message] = std::move(handler); }

bool CCommandRouter::IsMessageRouted(uint32_t message) const { return messages_.count(message) != 0; }

bool CCommandRouter::DispatchMessage(uint32_t message, int64_t wParam, int64_t lParam) {
  auto it = messages_.find(message);
  if (it == messages_.end()) return false;
  MessageHandler handler = it->second;
  if (handler) handler(wParam, lParam);
  return true;
}
