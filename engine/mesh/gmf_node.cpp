#include "engine/mesh/gmf_node.h"

#include "engine/core/log.h"
#include "engine/mesh/gmf_format.h"
#include "engine/platform/message_box.h"

namespace engine {

namespace {

// The state of one read: set when a header was missing or damaged.
struct ReadState {
  bool failed = false;
  bool stopped = false;  // nothing more is read, and nothing more shown
  bool damaged = false;  // reported as damaged
  int endMessages = 0;
};
ReadState gRead;

// A damaged header could announce billions of children; past this many
// messages the reader stops instead of showing one for each.
constexpr int kMaxEndMessages = 8;

void EndOfStream() {
  gRead.failed = true;
  platform::MessageBox("Unexpected end of stream.", false);
  if (++gRead.endMessages >= kMaxEndMessages) gRead.stopped = true;
}

void Damaged(std::int64_t at, const std::string& what) {
  gRead.failed = true;
  gRead.stopped = true;
  gRead.damaged = true;
  log::Warning("Damaged GMF file: the node at byte " + std::to_string(at) + " " + what + ".");
}

}  // namespace

const ClassInfo& TGMFNode::StaticClass() {
  return DescribeClass<TGMFNode, Object>("TGMFNode");
}

std::string TGMFNode::TagName(int id) {
  switch (id) {
    case gmf::kFile: return "FILE";
    case gmf::kNode: return "NODE";
    case gmf::kMesh: return "MESH";
    case gmf::kBone: return "BONE";
    case gmf::kVertexArray: return "VERTEXARRAY";
    case gmf::kIndiceArray: return "INDICEARRAY";
    case gmf::kProperties: return "PROPERTIES";
    case gmf::kAnimationKeys: return "ANIMATIONKEYS";
    case gmf::kAABB: return "AABB";
    case gmf::kSurface: return "SURFACE";
    default: return "UNKNOWN " + std::to_string(id);
  }
}

void TGMFNode::Debug(const std::string& indent) const {
  log::Print(indent + TagName(id) + ", " + std::to_string(subnodes.size()));
  for (const auto& n : subnodes)
    if (n) n->Debug(indent + "\t");
}

Ref<TGMFNode> TGMFNode::Read(Stream& stream, TGMFNode* parent, const std::string& indent, int debug) {
  // One tab of indent per level below the top.
  (void)parent;
  return ReadAt(stream, indent, debug, static_cast<int>(indent.size()));
}

Ref<TGMFNode> TGMFNode::ReadAt(Stream& stream, const std::string& indent, int debug, int depth) {
  if (gRead.stopped) return nullptr;
  const std::int64_t at = stream.Pos();
  if (stream.Eof()) {
    EndOfStream();
    return nullptr;
  }
  if (stream.Remaining() < gmf::kHeaderSize) {  // the file ends inside the header
    stream.Seek(stream.Size());
    EndOfStream();
    return nullptr;
  }
  auto node = New<TGMFNode>();
  node->id = stream.ReadInt();
  const std::int32_t children = stream.ReadInt();
  node->size = stream.ReadInt();
  if (node->size < 0) {
    Damaged(at, "has a negative payload size");
    return nullptr;
  }
  if (children < 0) {
    Damaged(at, "has a negative child count");
    return nullptr;
  }
  if (depth >= gmf::kMaxDepth) {
    Damaged(at, "is nested too deeply");
    return nullptr;
  }
  node->data = &stream;
  node->pos = stream.Pos();
  if (node->size > stream.Remaining()) {
    // The payload is cut short: the headers still due after it each find
    // the end of the stream.
    gRead.failed = true;
    stream.Seek(stream.Size());
  } else {
    stream.Seek(node->pos + node->size);
  }
  if (debug) {
    log::Print(indent + TagName(node->id) + ", " + std::to_string(node->size) + ", " + std::to_string(children));
    log::Print(indent + "{");
  }
  for (std::int32_t i = 0; i < children && !gRead.stopped; ++i)
    node->subnodes.push_back(ReadAt(stream, indent + "\t", debug, depth + 1));
  if (debug) log::Print(indent + "}");
  return node;
}

Ref<TGMFNode> ReadGMF(Stream& stream, int debug) {
  gRead = ReadState{};
  Ref<TGMFNode> top;
  try {
    top = TGMFNode::Read(stream, nullptr, "", debug);
  } catch (const StreamError& e) {
    Damaged(stream.Pos(), std::string("could not be read (") + e.what() + ")");
  }
  if (!gRead.failed) return top;
  // A file cut inside its last payload has no header due after the end.
  if (!gRead.damaged && gRead.endMessages == 0) EndOfStream();
  return nullptr;
}

Ref<TGMFNode> ReadGMF(std::string_view url, int debug) {
  Ref<Stream> stream;
  try {
    stream = streams::OpenRead(url);
  } catch (const EngineError&) {
    return nullptr;
  }
  if (!stream || !stream->Readable()) return nullptr;
  Ref<TGMFNode> top = ReadGMF(*stream, debug);
  if (!top) stream->Close();
  return top;
}

}  // namespace engine
