// The built code of the AVX back-ends, disassembled with objdump:
//  - QVRAVX may hold no FMA and no AVX2 instruction, QVRAVXFMA no AVX2 instruction, neither an
//    EVEX-encoded (AVX-512) one. This machine runs AVX-512, so a leak would pass every other
//    test here and crash on the processors these classes exist for. The scan covers their
//    objects as compiled and, in this linked program, every function the classes' code reaches
//    through direct calls and jumps, so a copy merged in by the linker from another instruction
//    set's object is caught too.
//  - Every slot 0 to 144 of each class runs the class's own code: the virtual table entry is a
//    member of the class, and nothing it reaches belongs to another back-end (no stand-in that
//    forwards to the SSE4.1 or another class's kernels).

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "QVRAVXCodePaths.h"
#include "vector/QVRCPUDetect.h"
#include "vector/QVRDispatch.h"

namespace
{
struct Instruction
{
    std::vector<uint8_t> bytes;
    std::string mnemonic;
    std::string operands;
    std::string target; ///< the function a direct call or jump goes to, if any
};

struct Function
{
    uint64_t address = 0;
    std::vector<Instruction> code;
};

/** name -> function, from `objdump -d -C` of one file. */
using Disassembly = std::map<std::string, Function>;

std::string run(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (! pipe) return {};
    std::string out;
    char buffer[1 << 16];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, got);
    return out;
}

/** Strips "+0x1c" from a jump target inside a function. */
std::string functionOf(const std::string& label)
{
    static const std::regex offset(R"(\+0x[0-9a-f]+$)");
    return std::regex_replace(label, offset, "");
}

Disassembly disassemble(const std::string& file)
{
    Disassembly functions;
    std::istringstream lines(run("objdump -d -C --insn-width=15 '" + file + "' 2>/dev/null"));
    static const std::regex header(R"(^([0-9a-f]+) <(.*)>:$)");
    static const std::regex target(R"(^[0-9a-f]+ <(.*)>$)");
    Function* current = nullptr;
    std::string line;
    while (std::getline(lines, line))
    {
        std::smatch m;
        if (std::regex_match(line, m, header))
        {
            current = &functions[m[2].str()];
            current->address = std::stoull(m[1].str(), nullptr, 16);
            continue;
        }
        if (! current) continue;
        // "   a2160:\t48 89 f0   \tmov    %rsi,%rax"
        const auto tab1 = line.find('\t');
        if (tab1 == std::string::npos || line.find(':') > tab1) continue;
        const auto tab2 = line.find('\t', tab1 + 1);
        Instruction insn;
        std::istringstream hex(line.substr(tab1 + 1, tab2 == std::string::npos ? std::string::npos : tab2 - tab1 - 1));
        for (std::string byte; hex >> byte;) insn.bytes.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
        if (tab2 != std::string::npos)
        {
            std::string text = line.substr(tab2 + 1);
            const auto comment = text.find('#');
            if (comment != std::string::npos) text = text.substr(0, comment);
            std::istringstream parts(text);
            parts >> insn.mnemonic;
            std::getline(parts >> std::ws, insn.operands);
            while (! insn.operands.empty() && insn.operands.back() == ' ') insn.operands.pop_back();
            if ((insn.mnemonic.rfind("call", 0) == 0 || insn.mnemonic[0] == 'j') && std::regex_match(insn.operands, m, target))
                insn.target = functionOf(m[1].str());
        }
        current->code.push_back(std::move(insn));
    }
    return functions;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

/** EVEX: the 0x62 escape as the opcode's first byte, after any prefixes that may precede it. */
bool isEVEX(const Instruction& insn)
{
    for (uint8_t b : insn.bytes)
    {
        const bool prefix = b == 0x66 || b == 0x67 || b == 0xf2 || b == 0xf3 || (b & 0xf0) == 0x40 || b == 0x26 || b == 0x2e ||
                            b == 0x36 || b == 0x3e || b == 0x64 || b == 0x65;
        if (! prefix) return b == 0x62;
    }
    return false;
}

bool isFMA(const Instruction& insn)
{
    for (const char* p : {"vfmadd", "vfmsub", "vfnmadd", "vfnmsub"})
        if (startsWith(insn.mnemonic, p)) return true;
    return false;
}

/** Instructions that AVX2 added: 256-bit integer operations, cross-lane permutes, broadcasts from
    a register, gathers, variable shifts, masked integer moves. */
bool isAVX2(const Instruction& insn)
{
    static const std::set<std::string> named = {"vpbroadcastb", "vpbroadcastw", "vpbroadcastd", "vpbroadcastq", "vbroadcasti128",
                                                 "vperm2i128",   "vpermd",       "vpermq",       "vpermps",      "vpermpd",
                                                 "vinserti128",  "vextracti128", "vpmaskmovd",   "vpmaskmovq",   "vpsllvd",
                                                 "vpsllvq",      "vpsrlvd",      "vpsrlvq",      "vpsravd",      "vpblendd"};
    static const std::set<std::string> avxOnYmm = {"vptest", "vpermilps", "vpermilpd", "vperm2f128"};
    const std::string& m = insn.mnemonic;
    if (named.count(m) || startsWith(m, "vgather") || startsWith(m, "vpgather")) return true;
    if ((m == "vbroadcastss" || m == "vbroadcastsd") && startsWith(insn.operands, "%xmm")) return true;
    if (m == "vmovntdqa" && insn.operands.find("%ymm") != std::string::npos) return true;
    return startsWith(m, "vp") && ! avxOnYmm.count(m) && insn.operands.find("%ymm") != std::string::npos;
}

/** The instruction sets a class's code may not use. */
struct Rules
{
    bool fmaAllowed;
};

/** One line per instruction that breaks the rules, with the function it sits in. */
std::vector<std::string> violations(const std::string& where, const Function& f, Rules rules)
{
    std::vector<std::string> found;
    for (const Instruction& insn : f.code)
    {
        const char* what = isEVEX(insn) ? "EVEX (AVX-512)" : isAVX2(insn) ? "AVX2" : (! rules.fmaAllowed && isFMA(insn)) ? "FMA" : nullptr;
        if (what) found.push_back(std::string(what) + ": " + insn.mnemonic + " " + insn.operands + " in " + where);
    }
    return found;
}

/** Every function reachable from the roots through direct calls and jumps (not through the PLT). */
std::set<std::string> reachable(const Disassembly& code, const std::vector<std::string>& roots)
{
    std::set<std::string> seen(roots.begin(), roots.end());
    std::vector<std::string> work(roots);
    while (! work.empty())
    {
        const std::string name = work.back();
        work.pop_back();
        const auto it = code.find(name);
        if (it == code.end()) continue;
        for (const Instruction& insn : it->second.code)
            if (! insn.target.empty() && insn.target.find("@plt") == std::string::npos && seen.insert(insn.target).second)
                work.push_back(insn.target);
    }
    return seen;
}

std::vector<std::string> objectFiles()
{
    std::vector<std::string> files;
    std::istringstream list(kVectorObjects);
    for (std::string f; std::getline(list, f, ';');) files.push_back(f);
    return files;
}

std::string objectOf(const char* fileName)
{
    for (const std::string& f : objectFiles())
        if (f.size() >= std::string(fileName).size() && f.compare(f.size() - std::string(fileName).size(), std::string::npos, fileName) == 0 &&
            f[f.size() - std::string(fileName).size() - 1] == '/')
            return f;
    return {};
}

/** A class's names: its members and its kernels' namespace. */
struct ClassCode
{
    const char* name;
    const char* object;
    const char* memberPrefix;
    const char* kernelPrefix;
    bool fma;
};

const ClassCode kClasses[] = {{"QVRAVX", "QVRAVX.cpp.o", "QVRAVX::", "avx::", false},
                              {"QVRAVXFMA", "QVRAVXFMA.cpp.o", "QVRAVXFMA::", "avxfma::", true}};

bool belongsTo(const std::string& name, const ClassCode& c) { return startsWith(name, c.memberPrefix) || startsWith(name, c.kernelPrefix); }

/** Code of another back-end: a member of another class, or anything of another instruction
    set's kernel namespace (also inside a template's arguments, as in a sort instantiated with
    another file's comparison). */
bool belongsToAnotherBackEnd(const std::string& name, const ClassCode& own)
{
    static const char* const members[] = {"QVRSSE41::", "QVRAVX::", "QVRAVXFMA::", "QVRAVX2FMA::", "QVRAVX512F::"};
    static const char* const kernels[] = {"sse41::", "avx::", "avxfma::", "avx2fma::", "avx512f::"};
    for (const char* p : members)
        if (startsWith(name, p) && std::string(p) != own.memberPrefix) return true;
    for (const char* ns : kernels)
    {
        if (std::string(ns) == own.kernelPrefix) continue;
        const std::string local = std::string(ns) + "(anonymous namespace)::";
        for (auto at = name.find(local); at != std::string::npos; at = name.find(local, at + 1))
            if (at == 0 || ! std::isalnum(static_cast<unsigned char>(name[at - 1]))) return true;
    }
    return false;
}

std::string joined(const std::vector<std::string>& lines, size_t max = 20)
{
    std::string s;
    for (size_t i = 0; i < lines.size() && i < max; ++i) s += "\n  " + lines[i];
    if (lines.size() > max) s += "\n  ... " + std::to_string(lines.size() - max) + " more";
    return s;
}

const Disassembly& thisProgram()
{
    // The link's target, not the path: objdump would read itself through /proc/self.
    static const Disassembly code = disassemble(std::filesystem::read_symlink("/proc/self/exe").string());
    return code;
}
} // namespace

TEST(QVRAVXCode, ObjectsUseOnlyTheirInstructionSets)
{
    for (const ClassCode& c : kClasses)
    {
        const std::string object = objectOf(c.object);
        ASSERT_FALSE(object.empty()) << "no " << c.object << " among the vector library's objects";
        const Disassembly code = disassemble(object);
        ASSERT_FALSE(code.empty()) << "objdump gave nothing for " << object;
        std::vector<std::string> bad;
        size_t members = 0;
        for (const auto& [name, f] : code)
        {
            for (auto& v : violations(name, f, {c.fma})) bad.push_back(v);
            members += startsWith(name, c.memberPrefix) ? 1 : 0;
        }
        EXPECT_TRUE(bad.empty()) << c.name << ":" << joined(bad);
        EXPECT_GE(members, 145u) << c.name << " defines too few of its slots";
        // Nothing in the object refers to another back-end's code.
        std::istringstream undefined(run("nm -C --undefined-only '" + object + "'"));
        for (std::string line; std::getline(undefined, line);)
        {
            const auto u = line.find(" U ");
            if (u == std::string::npos) continue;
            const std::string name = line.substr(u + 3);
            EXPECT_FALSE(belongsToAnotherBackEnd(name, c)) << c.object << " refers to " << name;
            // A fused step is one instruction, never the C library's software fma.
            EXPECT_TRUE(name != "fma" && name != "fmaf") << c.object << " calls " << name;
        }
    }
}

TEST(QVRAVXCode, LinkedCodeUsesOnlyTheClassesInstructionSets)
{
    const Disassembly& code = thisProgram();
    ASSERT_FALSE(code.empty()) << "objdump could not read this program";
    for (const ClassCode& c : kClasses)
    {
        std::vector<std::string> roots;
        for (const auto& [name, f] : code)
            if (belongsTo(name, c)) roots.push_back(name);
        ASSERT_GE(roots.size(), 145u) << c.name;
        std::vector<std::string> bad;
        for (const std::string& name : reachable(code, roots))
        {
            const auto it = code.find(name);
            if (it == code.end()) continue;
            for (auto& v : violations(name, it->second, {c.fma})) bad.push_back(v);
        }
        EXPECT_TRUE(bad.empty()) << c.name << " reaches code beyond its instruction set:" << joined(bad);
    }
}

TEST(QVRAVXCode, EverySlotRunsTheClassesOwnKernel)
{
    const Disassembly& code = thisProgram();
    ASSERT_FALSE(code.empty());
    std::map<uint64_t, std::string> byAddress;
    for (const auto& [name, f] : code) byAddress[f.address] = name;
    const auto getSIMDFor = code.find("GetSIMDFor(int, bool)");
    ASSERT_NE(getSIMDFor, code.end());
    // Load address of this position-independent program: where GetSIMDFor runs minus where objdump saw it.
    const uint64_t base = reinterpret_cast<uintptr_t>(&GetSIMDFor) - getSIMDFor->second.address;

    for (const ClassCode& c : kClasses)
    {
        std::unique_ptr<QVRSIMD> object(GetSIMDFor(7, c.fma)); // made, never called: any processor
        ASSERT_STREQ(vQVR_backendName(object.get()), c.name);
        void* const* table = *reinterpret_cast<void* const* const*>(object.get());
        for (unsigned slot = 0; slot < 153; ++slot)
        {
            if (slot == 145 || slot == 146)
                continue; // the destructors, defined once for every class
            const auto it = byAddress.find(reinterpret_cast<uintptr_t>(table[slot]) - base);
            ASSERT_NE(it, byAddress.end()) << c.name << " slot " << slot << " points at no function";
            EXPECT_TRUE(startsWith(it->second, c.memberPrefix)) << c.name << " slot " << slot << " is " << it->second;
            for (const std::string& name : reachable(code, {it->second}))
                EXPECT_FALSE(belongsToAnotherBackEnd(name, c)) << c.name << " slot " << slot << " (" << it->second << ") runs " << name;
        }
    }
}
