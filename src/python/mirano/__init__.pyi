import os
from typing import Callable, Mapping, Optional, Union

import numpy as np
import numpy.typing as npt

__version__: str

Source = Union[str, bytes, os.PathLike[str], npt.ArrayLike]
Value = Union[bool, int, float, str]

DEVICES: Mapping[str, tuple[str, str]]

class Error(Exception):
    status: int
    messages: list[str]
    def __init__(self, message: str, status: int = ..., messages: tuple[str, ...] | list[str] = ...) -> None: ...

class MiranoWarning(UserWarning): ...

class Figure:
    device: str
    data: bytes
    pages: list[bytes]
    files: list[tuple[str, bytes]]
    def save(self, path: Union[str, os.PathLike[str]]) -> None: ...
    def _repr_png_(self) -> Optional[bytes]: ...
    def _repr_svg_(self) -> Optional[str]: ...

def plot(
    source: Source,
    *,
    device: str = ...,
    params: Optional[Union[str, os.PathLike[str]]] = ...,
    size: Optional[str] = ...,
    rate: Optional[float] = ...,
    name: str = ...,
    verbose: bool = ...,
    messages: Optional[Callable[[str], object]] = ...,
    **parameters: Value,
) -> Figure: ...
def spectrogram(
    source: Source,
    *,
    params: Optional[Union[str, os.PathLike[str]]] = ...,
    size: Optional[str] = ...,
    device: str = ...,
    rate: Optional[float] = ...,
    name: str = ...,
    verbose: bool = ...,
    messages: Optional[Callable[[str], object]] = ...,
    **parameters: Value,
) -> tuple[npt.NDArray[np.float64], npt.NDArray[np.float64], npt.NDArray[np.float32]]: ...
def read(
    path: Union[str, bytes, os.PathLike[str]],
    *,
    rate: Optional[int] = ...,
    head: Optional[int] = ...,
    headerless: bool = ...,
    ascii: bool = ...,
) -> tuple[npt.NDArray[np.int16], float]: ...
