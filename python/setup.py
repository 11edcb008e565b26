"""Builds the native module with the project's CMake build.

The module links the library's C++ interface, which CMake builds; the build
here configures the project (tests off) in setuptools' build folder, builds
the module's target alone and puts the module where setuptools expects it.
The version is the project's, read from the top CMakeLists.txt.
"""

import os
import re
import shutil
import subprocess
import sys
import sysconfig
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
PROJECT = HERE.parent


def project_version() -> str:
    text = (PROJECT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"project\(\s*BubbleFinder\s+VERSION\s+([0-9.]+)", text)
    if not match:
        raise RuntimeError("no project version in CMakeLists.txt")
    return match.group(1)


class CMakeExtension(Extension):
    def __init__(self, name: str) -> None:
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext: Extension) -> None:
        build_dir = Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(PROJECT), "-B", str(build_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DBUBBLEFINDER_BUILD_TESTS=OFF",
            "-DBUBBLEFINDER_BUILD_PYTHON=ON",
            f"-DBUBBLEFINDER_PYTHON={sys.executable}",
        ]
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "6")
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "bubblefinder_python",
                        "-j", jobs], check=True)
        suffix = sysconfig.get_config_var("EXT_SUFFIX")
        built = list((build_dir / "python" / "bubblefinder").glob(f"_native{suffix}"))
        if len(built) != 1:
            raise RuntimeError(f"expected one built module, found {built}")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


setup(
    version=project_version(),
    packages=["bubblefinder"],
    package_data={"bubblefinder": ["py.typed", "*.pyi"]},
    ext_modules=[CMakeExtension("bubblefinder._native")],
    cmdclass={"build_ext": CMakeBuild},
)
