// Our own layers in place of operating-system services the program was designed around.
#pragma once
