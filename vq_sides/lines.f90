    call su_surf('nf',0.E0,0.E0,1.E0,1.E0,  &
                 1.E0,2.5E1,0.E0,0.E0) ! setup # P
    call vq_reflect(psi(1),surf,'f',0.E0)      ! reflect rs3 at # P
