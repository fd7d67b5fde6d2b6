/*
 * Builds a GL program from vertex and fragment source, or from a binary stored by GlProgramCache,
 * and sets its uniforms. Build prepares both sources, derives the cache key from them and tries
 * the cache first; without a stored binary it compiles, links and hands the result back to the
 * cache. The object owns one GL program, and an id of 0 marks it invalid, which turns Use and the
 * setters into no-ops. A file-wide flag records whether the compiler ran, so ReleaseCompiler calls
 * the driver only when needed.
 */
#include "engine/render/gl/GlProgram.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>
#include <utility>

#include "engine/core/Log.h"
#include "engine/render/gl/GlProgramCache.h"

namespace engine {

namespace {

// Set by a compile from source, cleared when the compiler's state is released.
bool g_CompilerUsed = false;

std::string InfoLog(GLuint pObject, bool pProgram) {
    GLint length = 0;
    if (pProgram)
        glGetProgramiv(pObject, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(pObject, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating null in the length, so 1 means an empty log.
    if (length <= 1) return "(no message)";
    std::string text(size_t(length), '\0');
    if (pProgram)
        glGetProgramInfoLog(pObject, length, nullptr, text.data());
    else
        glGetShaderInfoLog(pObject, length, nullptr, text.data());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    return text;
}

// pSource is the prepared source (PrepareSource), the text the program cache keys on.
GLuint Compile(const std::string& pName, GLenum pStage, const std::string& pSource) {
    // Set before the result is known, because a failed compile has also run the compiler.
    g_CompilerUsed = true;
    GLuint shader = glCreateShader(pStage);
    const char* text = pSource.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        Log::Error("shader " + pName + (pStage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                   " does not compile: " + InfoLog(shader, false));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() { Release(); }

// Zeroing the source's id keeps its destructor from deleting the program that now lives here. It
// also makes Uniform return -1 there before it reads the moved-from map.
GlProgram::GlProgram(GlProgram&& pOther) noexcept
    : m_Id(std::exchange(pOther.m_Id, 0)), m_Name(std::move(pOther.m_Name)), m_Locations(std::move(pOther.m_Locations)) {}

GlProgram& GlProgram::operator=(GlProgram&& pOther) noexcept {
    if (this != &pOther) {
        // The old program is deleted before its id is overwritten, or it would leak.
        Release();
        m_Id = std::exchange(pOther.m_Id, 0);
        m_Name = std::move(pOther.m_Name);
        m_Locations = std::move(pOther.m_Locations);
    }
    return *this;
}

std::string GlProgram::PrepareSource(std::string_view pSource, bool pFragment) {
    if (pSource.find("#version") != std::string_view::npos) return std::string(pSource);
    // GLSL ES wants the version line ahead of all other code and gives fragment shaders no default
    // float precision, so both go in front: a vertex source "void main(){}" becomes "#version 300
    // es", a line break, then "void main(){}".
    std::string out = "#version 300 es\n";
    if (pFragment) out += "precision highp float;\nprecision highp int;\n";
    out += pSource;
    return out;
}

bool GlProgram::IsCached(std::string_view pName, std::string_view pVertexSource, std::string_view pFragmentSource) {
    if (!GlProgramCache::Active()) return false;
    // The key is taken over prepared sources, as in Build; raw text lacking the header would give
    // a different key and miss the entry.
    return GlProgramCache::Has(GlProgramCache::Key(pName, PrepareSource(pVertexSource, false),
                                                   PrepareSource(pFragmentSource, true)));
}

void GlProgram::Uncache(std::string_view pName, std::string_view pVertexSource, std::string_view pFragmentSource) {
    // Active also loads the file on first use; Forget doesn't, and would find no entry to drop
    // before that.
    if (!GlProgramCache::Active()) return;
    GlProgramCache::Forget(GlProgramCache::Key(pName, PrepareSource(pVertexSource, false),
                                               PrepareSource(pFragmentSource, true)));
}

bool GlProgram::Build(std::string_view pName, std::string_view pVertexSource, std::string_view pFragmentSource) {
    // Releasing first means that a failed build leaves the object invalid rather than holding the
    // old program.
    Release();
    m_Name = std::string(pName);
    std::string vertex = PrepareSource(pVertexSource, false);
    std::string fragment = PrepareSource(pFragmentSource, true);
    const bool cached = GlProgramCache::Active();
    uint64_t key = 0;
    if (cached) {
        key = GlProgramCache::Key(m_Name, vertex, fragment);
        // A result of 0 means no usable binary, and control falls through to compiling.
        if (GLuint program = GlProgramCache::Restore(m_Name, key)) {
            m_Id = program;
            return true;
        }
    }
    GLuint vs = Compile(m_Name, GL_VERTEX_SHADER, vertex);
    GLuint fs = Compile(m_Name, GL_FRAGMENT_SHADER, fragment);
    // Both stages are compiled before this check, so one build logs the errors of both.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint program = glCreateProgram();
    // Without the hint a driver may keep no binary it can hand back.
    if (cached) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader marked for deletion lives on while attached, so detaching lets the deletes below
    // free it.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        Log::Error("shader " + m_Name + " does not link: " + InfoLog(program, true));
        glDeleteProgram(program);
        return false;
    }
    if (cached) GlProgramCache::Remember(key, program);
    m_Id = program;
    return true;
}

void GlProgram::ReleaseCompiler() {
    if (!g_CompilerUsed) return;
    g_CompilerUsed = false;
    glReleaseShaderCompiler();
}

bool GlProgram::CompilerInUse() { return g_CompilerUsed; }

void GlProgram::Release() {
    if (m_Id) glDeleteProgram(m_Id);
    m_Id = 0;
    // Locations belong to one linked program and may differ in the next.
    m_Locations.clear();
}

void GlProgram::Use() const {
    if (m_Id) glUseProgram(m_Id);
}

int GlProgram::Uniform(std::string_view pName) const {
    if (!m_Id) return -1;
    std::string key(pName);
    auto it = m_Locations.find(key);
    if (it != m_Locations.end()) return it->second;
    int location = glGetUniformLocation(m_Id, key.c_str());
    // A location of -1 is stored too, so a name the program lacks costs one driver query, not one
    // per call.
    m_Locations.emplace(std::move(key), location);
    return location;
}

void GlProgram::SetInt(std::string_view pName, int pValue) const {
    // Location 0 is valid, hence the test against 0 rather than for non-zero.
    if (int l = Uniform(pName); l >= 0) glUniform1i(l, pValue);
}

void GlProgram::SetFloat(std::string_view pName, float pValue) const {
    if (int l = Uniform(pName); l >= 0) glUniform1f(l, pValue);
}

void GlProgram::SetVec2(std::string_view pName, Vector2 pValue) const {
    if (int l = Uniform(pName); l >= 0) glUniform2f(l, pValue.x, pValue.y);
}

void GlProgram::SetVec3(std::string_view pName, Vector3 pValue) const {
    if (int l = Uniform(pName); l >= 0) glUniform3f(l, pValue.x, pValue.y, pValue.z);
}

void GlProgram::SetVec4(std::string_view pName, Vector4 pValue) const {
    if (int l = Uniform(pName); l >= 0) glUniform4f(l, pValue.x, pValue.y, pValue.z, pValue.w);
}

void GlProgram::SetColor(std::string_view pName, Color pValue) const {
    if (int l = Uniform(pName); l >= 0) glUniform4f(l, pValue.r, pValue.g, pValue.b, pValue.a);
}

void GlProgram::SetMat4(std::string_view pName, const Matrix4& pValue) const {
    // GL_FALSE means no transpose: glm stores matrices column by column, as GL expects.
    if (int l = Uniform(pName); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(pValue));
}

}  // namespace engine
