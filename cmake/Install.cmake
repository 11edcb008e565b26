# Installation rules: the library, its header, the tools and the package files.
