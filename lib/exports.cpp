// The shared library's translation unit; the entry points themselves live in boundary/.
