#pragma once
// How the proposal gives out output PIDs and service IDs: every number asked for that is allowed and
// free is kept, first come first served in the order asked; then the others, in the same order,
// take the lowest number that is allowed and still free. Keeping first means a number moved never
// takes one that a later request could have kept.

#include <map>
#include <string>
#include <vector>

struct NumberRange {
  int lowest;
  int highest;
};

// The numbers already in use, each with who holds it ("the existing record", "input 1 service 5").
using TakenNumbers = std::map<int, std::string>;

struct NumberRequest {
  int wanted;
  std::string asker;  // who will hold the number, for the holders of later requests' notes
};

struct AllottedNumber {
  int number = -1;  // -1 when the range holds no free number
  bool kept = false;
  std::string heldBy;  // when moved from an allowed number: who holds it
};

// Allots one number per request, in request order, and marks them taken.
std::vector<AllottedNumber> AllotNumbers(const std::vector<NumberRequest>& requests, NumberRange range,
                                         TakenNumbers& taken);
