import pkg.first  # a byte-order mark before the first statement
"""The module's docstring.

import pkg.never_docstring
from pkg import never_docstring
"""
from pkg import (paren_a,
                 paren_b as b,  # a comment inside the brackets
                 )
from pkg.deep \
    import cont_a
import pkg.semi_a; import pkg.semi_b
if True: import pkg.if_body
try: import pkg.try_body
except ImportError: pass
from	pkg	import	tab_a
from . import rel_a
x = 'import pkg.never_single'  # import pkg.never_comment
y = f"{'from pkg import never_fstring'}"
z = r'\' import pkg.never_raw'
s = '''
import pkg.never_triple
'''
def f():
	import pkg.indented
class C: from pkg import in_class
items = [1,
         2]; import pkg.after_brackets
