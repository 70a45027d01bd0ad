// Script streams and list enumeration.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/stream.h"
#include "engine/script/list_enum_wrapper.h"
#include "engine/script/lua_stream.h"
#include "script_fixture.h"

using namespace engine;

namespace {

using StreamTest = script_test::ScriptTest;

TEST_F(StreamTest, ScriptWritesAndReadsBack) {
  Ref<MemoryStream> memory = New<MemoryStream>();
  state->SetObject("st", New<script::TLuaStream>(memory).get());
  EXPECT_RUNS("st:WriteInt(-5) st:WriteByte(300) st:WriteShort(65535) st:WriteFloat(0.5) st:WriteLine('ok')");
  const std::vector<std::uint8_t> expected = {0xFB, 0xFF, 0xFF, 0xFF, 0x2C, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x3F,
                                              'o',  'k',  '\r', '\n'};
  EXPECT_EQ(memory->Bytes(), expected);

  // The script's stream and this memory stream share one position, so rewinding here makes the
  // reads below start from the first byte.
  memory->Seek(0);
  // WriteByte(300) reads back as 44 because only the low byte is kept: 300 − 256 = 44.
  EXPECT_RUNS(
      "assert(st:ReadInt() == -5) assert(st:ReadByte() == 44)\n"
      "assert(st:ReadShort() == 65535) assert(st:ReadFloat() == 0.5)");
  // A fresh TLuaStream given st's stream reads from the shared position, which is now the first
  // byte of the written line, 'o' (111).
  EXPECT_RUNS("local t = NewTLuaStream() t.stream = st.stream assert(t:ReadByte() == 111)");
}

TEST_F(StreamTest, UserDataBlockOfFourBytesReadsAsOneInt) {
  // ReadInt takes the four bytes lowest first, so 0x2A followed by zeros reads as 42.
  Ref<MemoryStream> block = New<MemoryStream>(std::vector<std::uint8_t>{0x2A, 0, 0, 0});
  state->SetObject("st", New<script::TLuaStream>(block).get());
  EXPECT_RUNS("function Load(s) value = s:ReadInt() end Load(st)");
  EXPECT_EQ(state->GetInt("value"), 42);
}

TEST_F(StreamTest, MisuseIsAScriptErrorNotTheEnd) {
  Ref<MemoryStream> block = New<MemoryStream>(std::vector<std::uint8_t>{1, 2});
  state->SetObject("st", New<script::TLuaStream>(block).get());
  testing::internal::CaptureStdout();
  const std::string pastEnd = Run("st:ReadInt()");
  const std::string noStream = Run("NewTLuaStream():ReadByte()");
  // The stream is set to the wrapper itself and read under pcall; t.stream is cleared before the
  // error is raised again, and error(e, 0) rethrows the message without adding a position.
  const std::string loop = Run(
      "local t = NewTLuaStream() t.stream = t\n"
      "local ok, e = pcall(t.ReadByte, t) t.stream = nil error(e, 0)");
  testing::internal::GetCapturedStdout();
  EXPECT_NE(pastEnd.find("Unexpected end of stream"), std::string::npos) << pastEnd;
  EXPECT_NE(noStream.find("TLuaStream has no stream"), std::string::npos) << noStream;
  EXPECT_NE(loop.find("TLuaStream forwards to itself"), std::string::npos) << loop;
}

// A list for the enumeration tests.
class Bag : public Object, public script::ObjectList {
  ENGINE_CLASS(Bag)
 public:
  // Returns a copy of items, so the enumeration walks the list as it stood when it was taken.
  std::vector<Ref<Object>> ListElements() const override { return items; }
  std::vector<Ref<Object>> items;
};
const ClassInfo& Bag::StaticClass() { return DescribeClass<Bag, Object>("Bag", [](auto&) {}); }

TEST_F(StreamTest, ListEnumWalksAList) {
  Ref<Bag> bag = New<Bag>();
  Ref<Bag> empty = New<Bag>();
  Ref<Object> a = New<Bag>(), b = New<Bag>();
  // a appears twice so the walk must yield a duplicate at each place it occurs.
  bag->items = {a, b, a};
  state->SetObject("bag", bag.get());
  state->SetObject("empty", empty.get());
  state->SetObject("a", a.get());
  state->SetObject("b", b.get());
  // After the last element NextObject gives nil, and ObjectEnumerator returns the enumerator
  // itself.
  EXPECT_RUNS(
      "local got = {} local e = ListEnum(bag)\n"
      "while e:HasNext() ~= 0 do got[#got + 1] = e:NextObject() end\n"
      "assert(#got == 3 and rawequal(got[1], a) and rawequal(got[2], b) and rawequal(got[3], a))\n"
      "assert(e:NextObject() == nil and rawequal(e:ObjectEnumerator(), e))");
  EXPECT_RUNS("assert(ListEnum(empty):HasNext() == 0 and ListEnum(nil) == nil)");
  // An enumerator made without Init acts as empty; Init returns the enumerator itself and makes it
  // walk the list.
  EXPECT_RUNS(
      "local e = NewTListEnum() assert(e:HasNext() == 0 and e:NextObject() == nil)\n"
      "assert(rawequal(e:Init(bag), e) and e:HasNext() == 1)");
  testing::internal::CaptureStdout();
  // An object that is no list raises a script error that names its class.
  const std::string error = Run("ListEnum(NewTLuaStream())");
  testing::internal::GetCapturedStdout();
  EXPECT_NE(error.find("ListEnum: A TLuaStream is not a list"), std::string::npos) << error;
}

}  // namespace
