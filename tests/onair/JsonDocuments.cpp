/*
 * Splits a command's output into the JSON documents it printed one after another, in order.
 */
#include "JsonDocuments.h"

#include <sstream>

std::vector<nlohmann::json> JsonDocuments(const std::string& out) {
  std::vector<nlohmann::json> documents;
  std::istringstream in(out);
  // Skipping whitespace first lets a trailing newline end the loop instead of failing a parse.
  while (in >> std::ws, in.peek() != EOF) {
    nlohmann::json document;
    in >> document;
    documents.push_back(std::move(document));
  }
  return documents;
}
