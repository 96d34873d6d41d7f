/*
 * Allots in two passes: first each request keeps its wanted number when that number lies in the
 * range and is free, then the rest take the lowest free numbers in request order; each number
 * given is entered in `taken` with its asker.
 */
#include "scan/ProposalNumbers.h"

std::vector<AllottedNumber> AllotNumbers(const std::vector<NumberRequest>& requests, NumberRange range,
                                         TakenNumbers& taken) {
  std::vector<AllottedNumber> allotted(requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const int wanted = requests[i].wanted;
    if (wanted < range.lowest || wanted > range.highest) continue;
    if (const auto holder = taken.find(wanted); holder != taken.end()) {
      allotted[i].heldBy = holder->second;
      continue;
    }
    allotted[i] = {wanted, true, {}};
    taken.emplace(wanted, requests[i].asker);
  }
  int next = range.lowest;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (allotted[i].kept) continue;
    while (next <= range.highest && taken.contains(next)) ++next;
    // Once the range is used up, this request and every later unkept one keep number -1.
    if (next > range.highest) break;
    allotted[i].number = next;
    taken.emplace(next, requests[i].asker);
  }
  return allotted;
}
