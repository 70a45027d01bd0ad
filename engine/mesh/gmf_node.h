// TGMFNode: one node of a GMF file as read by the first pass, which reads
// only the 12-byte headers and seeks past each payload. The interpreter
// comes back for the payloads through `data` and `pos`.
//
// Every header is checked against the stream: a payload must be non-negative
// and lie inside the file, a child count must be non-negative, and nesting
// stays within gmf::kMaxDepth. A file that ends where a header is due shows
// "Unexpected end of stream." once for each header still due (at most a few
// times, however many children a damaged header announces).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/stream.h"

namespace engine {

class TGMFNode : public Object {
  ENGINE_CLASS(TGMFNode)
 public:
  int id = 0;
  int size = 0;        // payload bytes
  Ref<Stream> data;    // shared by every node of a file
  std::int64_t pos = 0;  // stream position of the payload's first byte
  std::vector<Ref<TGMFNode>> subnodes;  // in file order; null for headers that were missing

  // Reads one header and, recursively, its children from the stream's
  // position. With debug set, prints the tree as it goes. Null at the end
  // of the stream or when the header is damaged; the read failure (see
  // ReadGMF) is then set.
  static Ref<TGMFNode> Read(Stream& stream, TGMFNode* parent, const std::string& indent, int debug);
  // "FILE", "NODE", ... ; "UNKNOWN " and the number for other ids.
  static std::string TagName(int id);
  // Prints the tag name and child count of this node and, one tab further
  // in, of every child.
  void Debug(const std::string& indent) const;
  // The payload's end in the stream.
  std::int64_t End() const { return pos + size; }

 private:
  static Ref<TGMFNode> ReadAt(Stream& stream, const std::string& indent, int debug, int depth);
};

// Opens the url (abstract paths and archive entries too) and reads its node
// tree. Null when the stream does not open or the tree is cut short or
// damaged.
Ref<TGMFNode> ReadGMF(std::string_view url, int debug);
// The same over an open stream, from its current position.
Ref<TGMFNode> ReadGMF(Stream& stream, int debug);

}  // namespace engine
