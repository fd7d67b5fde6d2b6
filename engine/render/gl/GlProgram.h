#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/MathTypes.h"

namespace engine {

// One linked GLSL ES 3.00 shader program. Vertex inputs are bound in the shader source with
// `layout(location = N)`. A source without a `#version` line gets "#version 300 es" and
// default high float precision prepended, so shaders can start straight with their code.
// Needs a current GL context for everything but construction and destruction of an empty
// program; every failure is logged with the program's name and leaves it invalid.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    GlProgram(GlProgram&& pOther) noexcept;
    GlProgram& operator=(GlProgram&& pOther) noexcept;

    // Loads the program from the driver binary kept by GlProgramCache for this name and these
    // exact sources, else compiles both stages, links them and hands the binary to the cache;
    // false (and a logged compiler/linker message) on error.
    bool Build(std::string_view pName, std::string_view pVertexSource, std::string_view pFragmentSource);
    // True when Build with these arguments would load the program from the program cache
    // instead of compiling it (so its driver pipelines were most likely built before too).
    static bool IsCached(std::string_view pName, std::string_view pVertexSource, std::string_view pFragmentSource);
    // Drops the program cache's binary for these arguments (a program no later start builds).
    static void Uncache(std::string_view pName, std::string_view pVertexSource, std::string_view pFragmentSource);
    // Deletes the GL program; safe on an empty one.
    void Release();

    bool Valid() const { return m_Id != 0; }
    unsigned int Id() const { return m_Id; }
    const std::string& Name() const { return m_Name; }
    // Makes this the current program (no-op when invalid).
    void Use() const;

    // The uniform's location, cached per name; -1 when the program has no such active uniform.
    int Uniform(std::string_view pName) const;
    // Setters on the current program (call Use first); unknown names are ignored silently,
    // since drivers drop uniforms that the shader never reads.
    void SetInt(std::string_view pName, int pValue) const;
    void SetFloat(std::string_view pName, float pValue) const;
    void SetVec2(std::string_view pName, Vector2 pValue) const;
    void SetVec3(std::string_view pName, Vector3 pValue) const;
    void SetVec4(std::string_view pName, Vector4 pValue) const;
    void SetColor(std::string_view pName, Color pValue) const;
    void SetMat4(std::string_view pName, const Matrix4& pValue) const;

    // Lets the driver free its shader compiler's state (its built-in function library and the
    // like, several MB, kept from the first compile on) when a program was compiled from source
    // since the last call; a later compile builds that state again. Call it once a batch of
    // compiles is done.
    static void ReleaseCompiler();
    // True when a program was compiled from source since the last ReleaseCompiler.
    static bool CompilerInUse();

    // The source handed to the compiler for pSource (the version header added when missing).
    static std::string PrepareSource(std::string_view pSource, bool pFragment);

private:
    unsigned int m_Id = 0;
    std::string m_Name;
    mutable std::unordered_map<std::string, int> m_Locations;
};

}  // namespace engine
