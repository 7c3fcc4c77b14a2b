// import './never_line_comment'
/* import './never_block'
   require('./never_block') */
import def from './def';
import { a, b as c } from "./named";
import * as all from './star'
import type { T } from './types_only'
export { e } from './reexport'
export * from './reexport_star'
import './side_effect'
const r = require ('./req_blank')
const d = import(/* the chunk's name */ './dyn_comment')
const s = "import x from './never_string'"
const t = `require('./never_template') ${value}`
const re = /'/; import x2 from './after_regex'
const half = total / 2; const q = "it's"; import y from './after_division'
obj.require('./never_property')
const lazy = await import(
  './dyn_lines'
)
