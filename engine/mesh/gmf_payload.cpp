/*
 * Reads one node's payload through a cursor bounded by that node's size. Each typed read goes
 * through Read, which calls Need first, so a short payload raises a StreamError from Fail before
 * any byte beyond the end is taken; Line instead stops quietly at the end.
 */
#include "engine/mesh/gmf_payload.h"

#include "engine/core/error.h"

namespace engine {

GMFPayload::GMFPayload(const TGMFNode& node) : stream_(*node.data), node_(node), at_(node.pos), end_(node.End()) {
  stream_.Seek(at_);
}

void GMFPayload::Fail(const std::string& what) const {
  // The payload follows a 12-byte header of three int32s, so pos - 12 names the header: a payload
  // at byte 112 reports byte 100.
  throw StreamError(TGMFNode::TagName(node_.id) + " node at byte " + std::to_string(node_.pos - 12) + ": " + what);
}

void GMFPayload::Need(std::uint64_t n, const char* what) const {
  if (n > static_cast<std::uint64_t>(Left()))
    Fail(std::string("its ") + what + " reach beyond its payload of " + std::to_string(node_.size) + " bytes");
}

void GMFPayload::Read(void* to, std::size_t n) {
  Need(n, "data");
  stream_.Read(to, n);
  at_ += static_cast<std::int64_t>(n);
}

void GMFPayload::Skip(std::uint64_t n) {
  Need(n, "data");
  at_ += static_cast<std::int64_t>(n);
  stream_.Seek(at_);
}

std::int32_t GMFPayload::Int() {
  std::int32_t v;
  Read(&v, sizeof v);
  return v;
}

std::int32_t GMFPayload::Count(const char* what) {
  const std::int32_t v = Int();
  if (v < 0) Fail(std::string("negative ") + what + " " + std::to_string(v));
  return v;
}

float GMFPayload::Float() {
  float v;
  Read(&v, sizeof v);
  return v;
}

TMat4 GMFPayload::Matrix() {
  TMat4::Array a;
  Read(a.data(), sizeof a);
  return TMat4::FromArray(a);
}

std::string GMFPayload::Line() {
  std::string line;
  // An unterminated last line is returned as read, without error.
  while (at_ < end_) {
    char c;
    stream_.Read(&c, 1);
    ++at_;
    if (c == '\n' || c == '\0') break;
    if (c != '\r') line.push_back(c);
  }
  return line;
}

}  // namespace engine
