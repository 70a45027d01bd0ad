// GMFPayload: reads the payload of one GMF node and nothing beyond it. Every
// read is checked against the node's payload size, so a node that announces
// more data than it holds raises a StreamError naming the node instead of
// reading its neighbours' bytes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/mat4.h"
#include "engine/mesh/gmf_node.h"

namespace engine {

class GMFPayload {
 public:
  // Seeks the node's stream to the payload's first byte.
  explicit GMFPayload(const TGMFNode& node);

  std::int64_t Left() const { return end_ - at_; }
  bool AtEnd() const { return at_ >= end_; }

  std::int32_t Int();
  // An int32 that must not be negative.
  std::int32_t Count(const char* what);
  float Float();
  // A transform: 16 floats in TMat4 order.
  TMat4 Matrix();
  void Read(void* to, std::size_t n);
  // n bytes passed over.
  void Skip(std::uint64_t n);
  // Raises the error unless n more bytes are in the payload.
  void Need(std::uint64_t n, const char* what) const;
  // A text line of 8-bit characters up to a line feed, a zero byte or the
  // payload's end; carriage returns are dropped.
  std::string Line();

  // Raises a StreamError naming the node: "<TAG> node at byte N: <what>".
  [[noreturn]] void Fail(const std::string& what) const;

 private:
  Stream& stream_;
  const TGMFNode& node_;
  std::int64_t at_;
  std::int64_t end_;
};

}  // namespace engine
