"""Builds the docstruct Python package with the project's CMake build.

    /usr/bin/python3 -m pip install --no-build-isolation --break-system-packages ./python

The extension module is the CMake target _docstruct (the library and the
tool library compiled in); the package's Python files come from
python/docstruct.
"""

import os
import pathlib
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        if not (ROOT / "CMakeLists.txt").exists() or not (ROOT / "src").is_dir():
            raise RuntimeError(f"the project's sources are not beside {HERE}")
        out = pathlib.Path(self.get_ext_fullpath(ext.name)).resolve().parent.parent
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        build.mkdir(parents=True, exist_ok=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        subprocess.check_call([
            "cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
            "-DDOCSTRUCT_BUILD_PYTHON=ON", "-DDOCSTRUCT_BUILD_TESTS=OFF",
            f"-DPython_EXECUTABLE={sys.executable}", f"-DDOCSTRUCT_PYTHON_DIR={out}"])
        subprocess.check_call(["cmake", "--build", str(build), "--target", "_docstruct",
                               "-j", jobs])


setup(
    name="docstruct",
    version="0.1.0",
    description="Document-structure analysis of recognised pages",
    packages=["docstruct"],
    package_data={"docstruct": ["*.pyi", "py.typed"]},
    ext_modules=[CMakeExtension("docstruct._docstruct")],
    cmdclass={"build_ext": CMakeBuild},
    python_requires=">=3.9",
    install_requires=["numpy"],
    extras_require={"batch": ["distributed"]},
    zip_safe=False,
)
